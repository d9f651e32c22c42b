// Pressing an attachment in the real application to the first paint of its
// preview: a 20-page PDF (its first page drawn) and a 10 MB image (decoded and
// shown), from a loopback Dovecot. The first press fetches the bytes from the
// server; later presses take them from the store. Aim: paint under 300 ms.
import { deflateSync } from "node:zlib";

import type { Page } from "puppeteer-core";
import { afterAll, beforeAll, it } from "vitest";

import { type RunningApp } from "../../e2e/support/app";
import { launchAppWithKeyring } from "../../e2e/support/dbusSession";
import { declineFirstAccountPrompt, signInWithImap } from "../../e2e/support/imapSignIn";
import { startMailPeers, stopMailPeers, type MailPeers } from "../../e2e/support/mailPeers";
import { SeededRandom } from "../corpus/random";
import { SENTENCES } from "../corpus/vocabulary";

const USER = "paint";
const ADDRESS = `${USER}@example.test`;
const WARM_RUNS = 5;

/** A PDF of `pages` pages of text, with its cross-reference table computed. */
function pdfOf(pages: number): Buffer {
  const random = new SeededRandom(3);
  const objects = ["<< /Type /Catalog /Pages 2 0 R >>"];
  const pageIds = Array.from({ length: pages }, (_, n) => 4 + n * 2);
  objects.push(`<< /Type /Pages /Kids [${pageIds.map((id) => `${id} 0 R`).join(" ")}] /Count ${pages} >>`);
  objects.push("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (let n = 0; n < pages; n++) {
    const lines = Array.from(
      { length: 40 },
      (_, line) =>
        `BT /F1 11 Tf 56 ${760 - line * 18} Td (${random.pick(SENTENCES).replace(/[()\\]/g, "")}) Tj ET`,
    );
    const content = lines.join("\n");
    objects.push(
      `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> /Contents ${5 + n * 2} 0 R >>`,
    );
    objects.push(`<< /Length ${content.length} >>\nstream\n${content}\nendstream`);
  }
  let body = "%PDF-1.4\n";
  const offsets: number[] = [];
  objects.forEach((object, index) => {
    offsets.push(body.length);
    body += `${index + 1} 0 obj\n${object}\nendobj\n`;
  });
  const xref = body.length;
  body += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const offset of offsets) body += `${String(offset).padStart(10, "0")} 00000 n \n`;
  body += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(body, "latin1");
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes: Buffer): number {
  let crc = 0xffffffff;
  for (const byte of bytes) crc = (CRC_TABLE[(crc ^ byte) & 0xff] ?? 0) ^ (crc >>> 8);
  return (crc ^ 0xffffffff) >>> 0;
}

function chunk(type: string, data: Buffer): Buffer {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, "latin1");
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

/** An RGB PNG of noise (which does not compress) of about `bytes`. */
function noisePng(bytes: number): Buffer {
  const side = Math.ceil(Math.sqrt(bytes / 3));
  const rows = Buffer.alloc(side * (side * 3 + 1));
  let state = 0x9e3779b9;
  for (let y = 0; y < side; y++) {
    const start = y * (side * 3 + 1);
    rows[start] = 0; // no filter
    for (let x = 1; x <= side * 3; x++) {
      state ^= state << 13;
      state ^= state >>> 17;
      state ^= state << 5;
      rows[start + x] = state & 0xff;
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(side, 0);
  header.writeUInt32BE(side, 4);
  header[8] = 8; // bit depth
  header[9] = 2; // truecolour
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(rows, { level: 1 })),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

function part(name: string, type: string, bytes: Buffer): string {
  return [
    "--b1",
    `Content-Type: ${type}; name="${name}"`,
    `Content-Disposition: attachment; filename="${name}"`,
    "Content-Transfer-Encoding: base64",
    "",
    bytes.toString("base64").replace(/.{76}/g, "$&\r\n"),
  ].join("\r\n");
}

const PDF = pdfOf(20);
const IMAGE = noisePng(10 * 1024 * 1024);
const MESSAGE = [
  "From: Grace Hopper <grace@example.test>",
  `To: ${ADDRESS}`,
  "Subject: Paint figures",
  "Date: Tue, 15 Dec 2026 09:00:00 +0000",
  "Message-ID: <paint@example.test>",
  "MIME-Version: 1.0",
  'Content-Type: multipart/mixed; boundary="b1"',
  "",
  "--b1",
  "Content-Type: text/plain; charset=utf-8",
  "",
  "The files.",
  part("report.pdf", "application/pdf", PDF),
  part("photo.png", "image/png", IMAGE),
  "--b1--",
  "",
].join("\r\n");

let peers: MailPeers;
let app: RunningApp;

beforeAll(async () => {
  peers = await startMailPeers();
  peers.dovecot.deliver(USER, MESSAGE);
  app = await launchAppWithKeyring(peers.display.name, peers.dataRoot, peers.secrets.bus);
  await signInWithImap(app.page, {
    address: ADDRESS,
    user: USER,
    password: "pass",
    port: peers.dovecot.port,
  });
  await app.page.waitForSelector('[data-testid="inbox-shell"]', { timeout: 60_000 });
  await declineFirstAccountPrompt(app.page);
  await app.page.waitForSelector("::-p-text(Paint figures)", { timeout: 60_000 });
  await app.page.click("::-p-text(Paint figures)");
  await app.page.waitForSelector("::-p-text(photo.png)", { timeout: 60_000 });
}, 240_000);

afterAll(() => stopMailPeers({ ...peers, app }));

/**
 * Presses the attachment's row and answers the time to the frame after its
 * preview first shows content: the PDF's first page drawn (the second page's
 * canvas exists once the first is done), or the image decoded.
 */
function pressToPaint(page: Page, name: string): Promise<number> {
  return page.evaluate(
    (fileName) =>
      new Promise<number>((done, fail) => {
        const row = [...document.querySelectorAll('[aria-label="Attachments"] button')].find((button) =>
          button.textContent?.startsWith(fileName),
        ) as HTMLButtonElement | undefined;
        if (!row) return fail(new Error(`no attachment row ${fileName}`));
        const painted = (): boolean => {
          const dialog = document.querySelector('[role="dialog"]');
          if (!dialog) return false;
          if (fileName.endsWith(".pdf")) return dialog.querySelector('canvas[aria-label="Page 2"]') !== null;
          const image = dialog.querySelector("img");
          return image !== null && image.complete && image.naturalWidth > 0;
        };
        const start = performance.now();
        const poll = () => {
          if (performance.now() - start > 120_000) return fail(new Error(`${fileName} never painted`));
          if (!painted()) return requestAnimationFrame(poll);
          // The frame that shows it.
          requestAnimationFrame(() => done(performance.now() - start));
        };
        row.click();
        requestAnimationFrame(poll);
      }),
    name,
  );
}

async function closePreview(page: Page): Promise<void> {
  await page.keyboard.press("Escape");
  await page.waitForFunction(() => document.querySelector('[role="dialog"]') === null, { timeout: 15_000 });
  await new Promise((settle) => setTimeout(settle, 300));
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] ?? 0;

/**
 * A person sees the message before pressing one of its files; the PDF
 * renderer is started in that time (within two seconds of showing a PDF).
 */
const READING_MS = 2_000;

it("attachment preview: press to first paint of a 20-page PDF and a 10 MB image", async () => {
  const { page } = app;
  await new Promise((settle) => setTimeout(settle, READING_MS));
  for (const [name, bytes, what] of [
    ["report.pdf", PDF.length, "20-page PDF"],
    ["photo.png", IMAGE.length, "10 MB image"],
  ] as const) {
    const fromServerMs = await pressToPaint(page, name);
    await closePreview(page);
    const stored: number[] = [];
    for (let run = 0; run < WARM_RUNS; run++) {
      stored.push(await pressToPaint(page, name));
      await closePreview(page);
    }
    console.log(
      JSON.stringify({
        name: `attachment preview ${what}`,
        bytes,
        fromServerMs: Math.round(fromServerMs),
        storedMedianMs: Math.round(median(stored)),
        storedRunsMs: stored.map(Math.round),
      }),
    );
  }
});
