import type { Frame, Page } from "puppeteer-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import type { RunningApp } from "./support/app";
import { launchAppWithKeyring } from "./support/dbusSession";
import { declineFirstAccountPrompt, signInWithImap } from "./support/imapSignIn";
import { startMailPeers, stopMailPeers, type MailPeers } from "./support/mailPeers";
import { conditionWaiter, screenshots } from "./support/pageActions";

// How a newsletter with held-back images looks in the reading pane of the
// running application, in the light and the dark theme.

const USER = "iris";
const ADDRESS = `${USER}@example.test`;
// Never reached: remote content stays blocked throughout.
const REMOTE = "https://images.invalid";

let peers: MailPeers;
let app: RunningApp;

function newsletter(): string {
  const html = [
    "<!doctype html><html><body>",
    "<h1>Spring catalogue</h1>",
    `<p><img id="banner" src="${REMOTE}/banner.png" width="320" height="120" alt="Banner"></p>`,
    `<p><img id="rule" src="${REMOTE}/rule.png" width="560" alt=""></p>`,
    '<div style="background:#ffffff"><p id="copy" style="color:#222222">New boots arrive on Friday.</p></div>',
    "</body></html>",
  ].join("\r\n");
  return [
    "From: Field Store <news@field.example>",
    `To: ${ADDRESS}`,
    "Subject: Spring catalogue",
    "Date: Mon, 14 Dec 2026 10:00:00 +0000",
    "Message-ID: <spring@field.example>",
    "MIME-Version: 1.0",
    "Content-Type: text/html; charset=utf-8",
    "",
    html,
    "",
  ].join("\r\n");
}

beforeAll(async () => {
  peers = await startMailPeers();
  peers.dovecot.deliver(USER, newsletter());
  app = await launchAppWithKeyring(peers.display.name, peers.dataRoot, peers.secrets.bus);
}, 120_000);

afterAll(() => stopMailPeers({ ...peers, app }));

const { shot } = screenshots("body-look");
const waitFor = conditionWaiter(
  (page) => shot(page, "failure"),
  () => peers.dataRoot,
);

/** The body frame of the open message, once its copy is drawn. */
async function openBody(page: Page): Promise<Frame> {
  await waitFor(
    page,
    "the newsletter's body",
    () =>
      document
        .querySelector<HTMLIFrameElement>('iframe[title="email-body"]')
        ?.contentDocument?.getElementById("copy") != null,
  );
  const frame = await (await page.$('iframe[title="email-body"]'))?.contentFrame();
  if (!frame) throw new Error("no body frame");
  return frame;
}

const imageBoxes = (frame: Frame) =>
  frame.evaluate(() =>
    ["banner", "rule"].map((id) => {
      const box = document.getElementById(id)?.getBoundingClientRect();
      return { id, width: Math.round(box?.width ?? -1), height: Math.round(box?.height ?? -1) };
    }),
  );

const bodyBackground = (frame: Frame) =>
  frame.evaluate(() => getComputedStyle(document.body).backgroundColor);

describe("a newsletter in the reading pane", () => {
  it("holds its images back in boxes of the sizes it declares", async () => {
    const { page } = app;
    await signInWithImap(page, { address: ADDRESS, user: USER, password: "pass", port: peers.dovecot.port });
    await declineFirstAccountPrompt(page);
    const row = '[role="option"][aria-label*="Spring catalogue"]';
    await waitFor(page, "the newsletter's row", (selector) => document.querySelector(selector) !== null, row);
    await page.click(row);
    const frame = await openBody(page);
    expect(await imageBoxes(frame)).toEqual([
      { id: "banner", width: 320, height: 120 },
      { id: "rule", width: 560, height: 1 },
    ]);
    expect(await page.evaluate(() => document.body.innerText)).toContain(
      "Remote content hidden for your privacy.",
    );
    await shot(page, "light");
  });

  it("in the dark theme shows the original on its light card, and dark once dark email backgrounds are on", async () => {
    const { page } = app;
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);
    const original = await openBody(page);
    expect(await bodyBackground(original)).toBe("rgb(255, 255, 255)");
    await shot(page, "dark-original");

    // The Appearance setting, as the settings window stores it.
    await page.evaluate(() => {
      const stored = JSON.parse(localStorage.getItem("corvanta.settings") ?? "{}") as object;
      localStorage.setItem("corvanta.settings", JSON.stringify({ ...stored, darkEmailBackgrounds: true }));
    });
    await page.reload();
    await page.waitForSelector('[role="option"][aria-label*="Spring catalogue"]', { timeout: 30_000 });
    await page.click('[role="option"][aria-label*="Spring catalogue"]');
    const dark = await openBody(page);
    await dark.waitForFunction(
      () => getComputedStyle(document.body).backgroundColor !== "rgb(255, 255, 255)",
    );
    expect(await bodyBackground(dark)).toBe("rgb(29, 30, 36)");
    const copy = await dark.$eval("#copy", (p) => [
      getComputedStyle(p).color,
      getComputedStyle(p.parentElement as Element).backgroundColor,
    ]);
    // The white block and its dark text are remapped for the dark card.
    expect(copy).not.toContain("rgb(255, 255, 255)");
    expect(copy[0]).not.toBe("rgb(34, 34, 34)");
    expect(await imageBoxes(dark)).toEqual([
      { id: "banner", width: 320, height: 120 },
      { id: "rule", width: 560, height: 1 },
    ]);
    await shot(page, "dark");

    await page.click("::-p-text(Show original)");
    const light = await openBody(page);
    await light.waitForFunction(
      () => getComputedStyle(document.body).backgroundColor === "rgb(255, 255, 255)",
    );
    await shot(page, "dark-show-original");
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "light" }]);
  });
});
