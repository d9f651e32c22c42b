import { join } from "node:path";

import type { Page, Target } from "puppeteer-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { tinyGif } from "../packages/app-shell/src/testing/tinyGif";
import { artifactsDir, type RunningApp } from "./support/app";
import { launchAppWithKeyring } from "./support/dbusSession";
import { declineFirstAccountPrompt, signInWithImap } from "./support/imapSignIn";
import { startMailPeers, stopMailPeers, type MailPeers } from "./support/mailPeers";
import { clickButton, textWaiter } from "./support/pageActions";

// What the page opens in a new window (an attachment it has no viewer for
// but the engine shows, or an object it made) appears in a viewer window of
// the host's: the object shown, no command bridge, nowhere else to go.

const USER = "viktor";
const ADDRESS = `${USER}@example.test`;
const FIGURES = JSON.stringify({ quarter: "Q4", revenue: 1234567 });

/** A one-page PDF saying "Viewer page", with its cross-reference table computed. */
function onePagePdf(): Buffer {
  const content = "BT /F1 48 Tf 72 700 Td (Viewer page) Tj ET";
  const objects = [
    "<< /Type /Catalog /Pages 2 0 R >>",
    "<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> /Contents 5 0 R >>",
    `<< /Length ${content.length} >>\nstream\n${content}\nendstream`,
  ];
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

const MESSAGE = [
  "From: Grace Hopper <grace@example.test>",
  `To: ${ADDRESS}`,
  "Subject: Figures to open",
  "Date: Tue, 15 Dec 2026 09:00:00 +0000",
  "Message-ID: <viewer@example.test>",
  "MIME-Version: 1.0",
  'Content-Type: multipart/mixed; boundary="b1"',
  "",
  "--b1",
  "Content-Type: text/plain; charset=utf-8",
  "",
  "The figures.",
  "--b1",
  'Content-Type: application/json; name="figures.json"',
  'Content-Disposition: attachment; filename="figures.json"',
  "",
  FIGURES,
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
  await app.page.waitForSelector('[data-testid="inbox-shell"]', { timeout: 30_000 });
  await declineFirstAccountPrompt(app.page);
}, 180_000);

afterAll(() => stopMailPeers({ ...peers, app }));

const shot = (page: Page, name: string) =>
  page.screenshot({ path: join(artifactsDir, `viewer-${name}.png`) });
const waitForText = textWaiter(
  (page) => shot(page, "failure"),
  () => peers.dataRoot,
);

const isObjectTarget = (target: Target) =>
  target.type() === "page" && target.url().startsWith("blob:app://localhost/");

/** The viewer's page once the host opened it on one of the page's objects. */
async function nextViewer(open: () => Promise<unknown>): Promise<Page> {
  const seen = new Set(app.browser.targets().filter(isObjectTarget));
  const [target] = await Promise.all([
    app.browser.waitForTarget((candidate) => isObjectTarget(candidate) && !seen.has(candidate), {
      timeout: 30_000,
    }),
    open(),
  ]);
  const viewer = await target.page();
  if (!viewer) throw new Error(`no page for ${target.url()}`);
  return viewer;
}

/** What a screenshot's document area holds: the share of white (a drawn page) and the dark pixels on it (text). */
const pageInk = (png: Uint8Array) =>
  app.page.evaluate(async (data) => {
    const image = new Image();
    image.src = `data:image/png;base64,${data}`;
    await image.decode();
    const canvas = document.createElement("canvas");
    [canvas.width, canvas.height] = [image.naturalWidth, image.naturalHeight];
    const context = canvas.getContext("2d");
    if (!context) throw new Error("no canvas context");
    context.drawImage(image, 0, 0);
    // Right of the thumbnails, below the toolbar.
    const left = Math.round(canvas.width * 0.4);
    const top = 64;
    const pixels = context.getImageData(left, top, canvas.width - left, canvas.height - top).data;
    let white = 0;
    let ink = 0;
    for (let at = 0; at < pixels.length; at += 4) {
      const darkest = Math.min(pixels[at] ?? 0, pixels[at + 1] ?? 0, pixels[at + 2] ?? 0);
      const lightest = Math.max(pixels[at] ?? 0, pixels[at + 1] ?? 0, pixels[at + 2] ?? 0);
      if (darkest > 240) white++;
      else if (lightest < 50) ink++;
    }
    return { white: white / (pixels.length / 4), ink };
  }, Buffer.from(png).toString("base64"));

/** Waits until the viewer shows the PDF's page with its text on it, as a person would see it. */
async function waitForDrawnPage(viewer: Page): Promise<void> {
  const deadline = Date.now() + 90_000;
  let seen = { white: 0, ink: 0 };
  while (Date.now() < deadline) {
    seen = await pageInk(await viewer.screenshot());
    // The grey backdrop has no white; the page is white with black letters.
    if (seen.white > 0.3 && seen.ink > 200) return;
    await new Promise((settle) => setTimeout(settle, 500));
  }
  await shot(viewer, "pdf-undrawn");
  throw new Error(`the PDF's page was never drawn: ${JSON.stringify(seen)}`);
}

/** Opens an object made in the main page the way the attachment actions do. */
const openObject = (base64: string, type: string) =>
  app.page.evaluate(
    (data, mime) => {
      const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
      window.open(URL.createObjectURL(new Blob([bytes], { type: mime })), "_blank", "noopener,noreferrer");
    },
    base64,
    type,
  );

describe("the viewer window", () => {
  it('shows an attachment opened with "Open in default app" in a window of its own, without the bridge', async () => {
    const { page } = app;
    await page.waitForSelector("::-p-text(Figures to open)", { timeout: 60_000 });
    await page.click("::-p-text(Figures to open)");
    await waitForText(page, "figures.json");
    await page.click("::-p-text(figures.json)");
    await waitForText(page, "Open in default app");

    const viewer = await nextViewer(() => clickButton(page, "Open in default app"));
    await viewer.waitForFunction(
      (text) => document.body.innerText.includes(text),
      { timeout: 15_000 },
      "1234567",
    );
    // No command bridge, and no way back to the page that opened it.
    expect(
      await viewer.evaluate(() => [typeof (window as { qt?: unknown }).qt, window.opener === null]),
    ).toEqual(["undefined", true]);
    await shot(viewer, "json");
    await page.keyboard.press("Escape");
  });

  it.each([
    ["a PDF", onePagePdf(), "application/pdf", "pdf"],
    [
      "an image",
      Buffer.from(
        tinyGif(
          [
            { index: 0, delayCs: 20 },
            { index: 1, delayCs: 20 },
          ],
          96,
        ),
      ),
      "image/gif",
      "image",
    ],
  ])("shows %s the page opens", async (_what, bytes, type, name) => {
    const viewer = await nextViewer(() => openObject(bytes.toString("base64"), type));
    if (type === "application/pdf") {
      // The engine's own PDF viewer takes the document; its toolbar and
      // sidebar come well before the page itself is drawn.
      await viewer.waitForSelector('embed[type="application/pdf"]', { timeout: 15_000 });
      await waitForDrawnPage(viewer);
    } else {
      await viewer.waitForFunction(() => (document.querySelector("img")?.naturalWidth ?? 0) > 0, {
        timeout: 15_000,
      });
      await new Promise((settle) => setTimeout(settle, 1_000));
    }
    await shot(viewer, name);
  });

  // (That it opens no further window is the host suite's: a window the
  // engine never gets stays pending under the debugger.)
  it("goes nowhere else", async () => {
    const viewer = await nextViewer(() =>
      openObject(Buffer.from("stay here").toString("base64"), "text/plain"),
    );
    await viewer.waitForFunction(() => document.body.innerText.includes("stay here"), { timeout: 15_000 });
    const shown = viewer.url();
    for (const elsewhere of ["app://localhost/index.html", "https://example.test/"]) {
      await viewer.evaluate((url) => void setTimeout(() => (location.href = url), 0), elsewhere);
      await new Promise((settle) => setTimeout(settle, 1_500));
      expect(viewer.url()).toBe(shown);
    }
    expect(await viewer.evaluate(() => document.body.innerText)).toContain("stay here");
  });
});
