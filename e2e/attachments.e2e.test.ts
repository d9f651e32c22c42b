import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import {
  chmodSync,
  existsSync,
  mkdirSync,
  readdirSync,
  readFileSync,
  rmSync,
  statSync,
  writeFileSync,
} from "node:fs";
import { join } from "node:path";

import type { Page } from "puppeteer-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { tinyGif } from "../packages/app-shell/src/testing/tinyGif";
import {
  makeTestPki,
  startDovecot,
  type DovecotPeer,
  type TestPki,
} from "../desktop-shared/src/testing/loopbackPeers";
import { newDataRoot, type RunningApp } from "./support/app";
import { launchAppOnBus } from "./support/dbusSession";
import { queryMailStore } from "./support/hostCalls";
import { declineFirstAccountPrompt, signInWithImap } from "./support/imapSignIn";
import { startSecretService, type SecretServiceSession } from "./support/secretService";
import { startXvfb, type Display } from "./support/xvfb";
import { conditionWaiter, screenshots } from "./support/pageActions";

// One message with a PDF, an animated GIF, Latin-1 text, an unknown type and
// a file named to climb out of Downloads: each previewed, the PDF saved
// through the system dialog, then the account removed from the sidebar.

const USER = "ines";
const ADDRESS = `${USER}@example.test`;
const HOSTILE = "../../.config/autostart/x.desktop";

/** A PDF of `pages` pages, each saying its number, with its cross-reference table computed. */
function pdfOf(pages: number): Buffer {
  const objects: string[] = [];
  const pageIds = Array.from({ length: pages }, (_, n) => 4 + n * 2);
  objects.push("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push(`<< /Type /Pages /Kids [${pageIds.map((id) => `${id} 0 R`).join(" ")}] /Count ${pages} >>`);
  objects.push("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (let n = 0; n < pages; n++) {
    const content = `BT /F1 48 Tf 72 700 Td (Page ${n + 1}) Tj ET`;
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

const PDF = pdfOf(3);
const PHOTO_SIDE = 400;
/** A photo of noise, about 480 KB (large enough to be shown from the store's address), made by Python's zlib. */
function photoPng(): Buffer {
  const script = [
    "import random, struct, sys, zlib",
    "def chunk(kind, data):",
    "    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))",
    `side = ${PHOTO_SIDE}`,
    "noise = random.Random(5)",
    "rows = b''.join(b'\\x00' + noise.randbytes(side * 3) for _ in range(side))",
    "png = b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', side, side, 8, 2, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b'')",
    "sys.stdout.buffer.write(png)",
  ].join("\n");
  return execFileSync("python3", ["-c", script]);
}
const PHOTO = photoPng();
const GIF = Buffer.from(
  tinyGif(
    [
      { index: 0, delayCs: 20 },
      { index: 1, delayCs: 20 },
    ],
    96,
  ),
);
const LATIN1 = Buffer.from("Grüße aus Köln, £5\n", "latin1");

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

const MESSAGE = [
  "From: Grace Hopper <grace@example.test>",
  `To: ${ADDRESS}`,
  "Subject: Quarterly files",
  "Date: Tue, 15 Dec 2026 09:00:00 +0000",
  "Message-ID: <files@example.test>",
  "MIME-Version: 1.0",
  'Content-Type: multipart/mixed; boundary="b1"',
  "",
  "--b1",
  "Content-Type: text/plain; charset=utf-8",
  "",
  "The files.",
  part("report.pdf", "application/pdf", PDF),
  part("anim.gif", "image/gif", GIF),
  part("photo.png", "image/png", PHOTO),
  part("notes.txt", "text/plain", LATIN1),
  part("data.foo", "application/x-foo", Buffer.from([1, 2, 3])),
  part("broken.pdf", "application/pdf", Buffer.from("%PDF-1.4 this is not a document")),
  part(HOSTILE, "application/x-desktop", Buffer.from("[Desktop Entry]\nExec=touch /tmp/owned\n")),
  "--b1--",
  "",
].join("\r\n");

let display: Display;
let dataRoot: string;
let home: string;
let secrets: SecretServiceSession;
let pki: TestPki;
let dovecot: DovecotPeer;
let app: RunningApp;
const openerMarker = () => join(dataRoot, "opener-ran");

beforeAll(async () => {
  pki = makeTestPki();
  [display, secrets, dovecot] = await Promise.all([
    startXvfb(),
    startSecretService(),
    startDovecot(pki, { plaintext: true, configExtra: "ssl = no" }),
  ]);
  dataRoot = newDataRoot();
  home = join(dataRoot, "home");
  mkdirSync(join(home, "Downloads"), { recursive: true });
  mkdirSync(join(home, ".config", "autostart"), { recursive: true });
  // A stand-in for the desktop's opener: if anything hands it a file, the marker says so.
  const bin = join(dataRoot, "bin");
  mkdirSync(bin);
  writeFileSync(join(bin, "xdg-open"), `#!/bin/sh\ntouch "${openerMarker()}"\n`);
  chmodSync(join(bin, "xdg-open"), 0o755);
  dovecot.deliver(USER, MESSAGE);
  app = await launchAppOnBus(display.name, dataRoot, secrets.bus, {
    QTKEYCHAIN_BACKEND: "libsecret",
    HOME: home,
  });
  await signInWithImap(app.page, { address: ADDRESS, user: USER, password: "pass", port: dovecot.port });
  await app.page.waitForSelector('[data-testid="inbox-shell"]', { timeout: 30_000 });
  await declineFirstAccountPrompt(app.page);
}, 180_000);

afterAll(async () => {
  await app?.stop();
  await Promise.all([dovecot?.stop(), secrets?.stop(), display?.stop()]);
  pki?.remove();
  if (dataRoot) rmSync(dataRoot, { recursive: true, force: true });
});

const { shot, bothThemes } = screenshots("attachments");
const waitForCondition = conditionWaiter(
  (page) => shot(page, "failure"),
  () => dataRoot,
);
const waitFor = (page: Page, what: string, check: () => boolean, timeout = 30_000) =>
  waitForCondition(page, what, check, "", timeout);

async function openPreview(page: Page, name: string): Promise<void> {
  await page.click(`::-p-text(${name})`);
  await page.waitForSelector('[role="dialog"]', { timeout: 15_000 });
}

async function closePreview(page: Page): Promise<void> {
  await page.keyboard.press("Escape");
  await waitFor(page, "the preview closing", () => document.querySelector('[role="dialog"]') === null);
}

async function clickButton(page: Page, label: string): Promise<void> {
  const clicked = await page.evaluate((text) => {
    const button = [...document.querySelectorAll("button")].find((b) => b.textContent?.trim() === text);
    button?.click();
    return button !== undefined;
  }, label);
  if (!clicked) throw new Error(`no "${label}" button`);
}

const xdotool = (...args: string[]) =>
  execFileSync("xdotool", args, { encoding: "utf8", env: { ...process.env, DISPLAY: display.name } });

/** Waits for the system's save dialog, types `path` when given (else keeps the proposal) and presses Enter. */
async function answerSaveDialog(path: string | null): Promise<void> {
  const window =
    xdotool("search", "--sync", "--onlyvisible", "--name", "Save").trim().split("\n").pop() ?? "";
  // No window manager runs here: the dialog is given the keyboard directly.
  xdotool("windowfocus", "--sync", window);
  await new Promise((settle) => setTimeout(settle, 500));
  if (path !== null) {
    xdotool("key", "--clearmodifiers", "ctrl+a");
    xdotool("type", "--delay", "20", path);
  }
  xdotool("key", "Return");
}

const sha256 = (bytes: Buffer) => createHash("sha256").update(bytes).digest("hex");

describe("attachments in the real application", () => {
  it("previews each attachment with its viewer", async () => {
    const { page } = app;
    await page.waitForSelector("::-p-text(Quarterly files)", { timeout: 60_000 });
    await page.click("::-p-text(Quarterly files)");
    await waitFor(page, "the attachments", () => document.body.innerText.includes("report.pdf"));
    // The fetched message was read on the page's reading worker, not the window's thread.
    await waitFor(page, "the body", () => document.body.innerText.includes("The files."));
    expect(page.workers().map((worker) => worker.url())).toContainEqual(
      expect.stringMatching(/\/assets\/mimeReadingWorker-[^/]+\.js$/),
    );
    expect(app.log()).not.toContain("[mimeReader]");

    await openPreview(page, "report.pdf");
    await waitFor(
      page,
      "three PDF pages",
      () => document.querySelectorAll('[aria-label="PDF preview: report.pdf"] canvas').length === 3,
    );
    await bothThemes(page, "pdf");
    await closePreview(page);

    await openPreview(page, "anim.gif");
    await waitFor(page, "the animated GIF", () => document.querySelector('[role="dialog"] canvas') !== null);
    await bothThemes(page, "gif");
    await closePreview(page);

    await openPreview(page, "notes.txt");
    await waitFor(page, "the Latin-1 text", () =>
      (document.querySelector('[aria-label="Text preview"]')?.textContent ?? "").includes("Grüße aus Köln"),
    );
    await bothThemes(page, "text");
    await closePreview(page);

    await openPreview(page, "data.foo");
    await waitFor(page, "the fallback", () =>
      document.body.innerText.includes("Preview not available for application/x-foo"),
    );
    await bothThemes(page, "unsupported");
    await closePreview(page);

    await openPreview(page, "broken.pdf");
    await waitFor(page, "the PDF's failure", () => {
      const area = document.querySelector('[aria-label="PDF preview: broken.pdf"]');
      return (
        area?.querySelector("button")?.textContent === "Save to Downloads" && !area.querySelector("canvas")
      );
    });
    await bothThemes(page, "error");
    await closePreview(page);
  });

  it("saves the PDF through the system dialog, whole, where the user typed", async () => {
    const { page } = app;
    await openPreview(page, "report.pdf");
    await waitFor(page, "the content", () =>
      [...document.querySelectorAll('[role="dialog"] button')].some(
        (b) => b.textContent === "Save to Downloads" && !(b as HTMLButtonElement).disabled,
      ),
    );
    await page.click('[role="dialog"] header ::-p-text(Save to Downloads)');
    const target = join(home, "Downloads", "report.pdf");
    await answerSaveDialog(target);
    await waitFor(page, "the saved place", () =>
      document.body.innerText.includes(" · Saved to Downloads/report.pdf"),
    );
    expect(sha256(readFileSync(target))).toBe(sha256(PDF));
    await shot(page, "pdf-saved");
    await closePreview(page);
  });

  it("shows a stored photo from the host's one-time address, and saves it whole", async () => {
    const { page } = app;
    const shown = (from: string, side: number) => {
      const image = document.querySelector<HTMLImageElement>('[role="dialog"] img');
      return image !== null && image.src.startsWith(from) && image.naturalWidth === side;
    };
    // The first look downloads it, shows it and then stores it; a look once it is stored reads it from there
    // (one while it is still being stored gets the downloaded bytes again).
    await openPreview(page, "photo.png");
    await page.waitForFunction(shown, { timeout: 30_000 }, "blob:", PHOTO_SIDE);
    const deadline = Date.now() + 30_000;
    for (;;) {
      await closePreview(page);
      await openPreview(page, "photo.png");
      const from = await page.waitForFunction(
        (side: number) => {
          const image = document.querySelector<HTMLImageElement>('[role="dialog"] img');
          return image !== null && image.naturalWidth === side && image.src;
        },
        { timeout: 30_000 },
        PHOTO_SIDE,
      );
      if (String(await from.jsonValue()).startsWith("app://localhost/.served/")) break;
      expect(Date.now()).toBeLessThan(deadline);
      await new Promise((settle) => setTimeout(settle, 500));
    }
    await shot(page, "photo-stored");

    await page.click('[role="dialog"] header ::-p-text(Save to Downloads)');
    const target = join(home, "Downloads", "photo.png");
    await answerSaveDialog(target);
    await waitFor(page, "the saved place", () =>
      document.body.innerText.includes(" · Saved to Downloads/photo.png"),
    );
    expect(sha256(readFileSync(target))).toBe(sha256(PHOTO));
    await closePreview(page);
  });

  it("keeps Enter on a hostile name's proposal inside Downloads", async () => {
    const { page } = app;
    await openPreview(page, "x.desktop");
    await waitFor(page, "the content", () =>
      [...document.querySelectorAll('[role="dialog"] header button')].some(
        (b) => b.textContent === "Save to Downloads" && !(b as HTMLButtonElement).disabled,
      ),
    );
    await page.click('[role="dialog"] header ::-p-text(Save to Downloads)');
    await answerSaveDialog(null);
    await waitFor(page, "the saved place", () =>
      document.body.innerText.includes("Saved to Downloads/x.desktop"),
    );
    expect(existsSync(join(home, "Downloads", "x.desktop"))).toBe(true);
    expect(readdirSync(join(home, ".config", "autostart"))).toEqual([]);
    await closePreview(page);
  });

  it('downloads what it cannot show for "Open in default app", not executable, and runs no other program', async () => {
    const { page } = app;
    await openPreview(page, "data.foo");
    await waitFor(page, "the fallback", () => document.body.innerText.includes("Open in default app"));
    await clickButton(page, "Open in default app");
    const saved = join(home, "Downloads", "data.foo");
    const deadline = Date.now() + 15_000;
    while (!existsSync(saved) && Date.now() < deadline)
      await new Promise((settle) => setTimeout(settle, 200));
    expect(readFileSync(saved)).toEqual(Buffer.from([1, 2, 3]));
    expect(statSync(saved).mode & 0o111).toBe(0);
    expect(existsSync(openerMarker())).toBe(false);
    await closePreview(page);
  });

  it("removes the account from the sidebar, leaving none of its rows", async () => {
    const { page } = app;
    const [account] = await queryMailStore<{ id: string }>(page, "SELECT id FROM accounts");
    expect(account).toBeDefined();
    const row = await page.waitForSelector(
      `aside[aria-label="Sidebar"] [role="button"][aria-label*="${ADDRESS}"]`,
    );
    await row?.click({ button: "right" });
    await page.waitForSelector('[role="menu"]', { timeout: 10_000 });
    await page.click('[role="menu"] ::-p-text(Remove account)');
    await page.waitForSelector("::-p-text(Remove this account?)", { timeout: 10_000 });
    await bothThemes(page, "remove-confirmation");
    await clickButton(page, "Remove");
    // It was the only account: the window goes back to onboarding at once.
    await page.waitForSelector('button[aria-label="Sign in with IMAP"]', { timeout: 15_000 });
    await shot(page, "removed");
    // The clean-up runs behind the onboarding screen: its rows go within moments, not before it shows.
    const leftRows = async (table: string) => {
      const where = table === "accounts" ? "" : ` WHERE account_id = '${account?.id}'`;
      const rows = await queryMailStore<{ n: number }>(page, `SELECT count(*) AS n FROM ${table}${where}`);
      return Number(rows[0]?.n);
    };
    for (const table of ["accounts", "emails", "attachments", "mailboxes", "pending_actions", "outbox"]) {
      const deadline = Date.now() + 10_000;
      while ((await leftRows(table)) > 0 && Date.now() < deadline)
        await new Promise((settle) => setTimeout(settle, 200));
      expect([table, await leftRows(table)]).toEqual([table, 0]);
    }
  });
});
