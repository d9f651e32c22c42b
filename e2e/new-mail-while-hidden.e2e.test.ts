import { join } from "node:path";

import type { Page } from "puppeteer-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { type DovecotPeer, type TestPki } from "../desktop-shared/src/testing/loopbackPeers";
import { artifactsDir, requestWindowClose, runToExit, type RunningApp } from "./support/app";
import { startMailPeers, stopMailPeers } from "./support/mailPeers";
import { launchAppWithKeyring } from "./support/dbusSession";
import { signInWithImap } from "./support/imapSignIn";
import { readRuntimeLog } from "./support/runtimeLog";
import { type SecretServiceSession } from "./support/secretService";
import { type Display } from "./support/xvfb";

const USER = "lin";
const ADDRESS = `${USER}@example.test`;

let display: Display;
let dataRoot: string;
let secrets: SecretServiceSession;
let pki: TestPki;
let dovecot: DovecotPeer;
let app: RunningApp;

function message(subject: string, id: string): string {
  return [
    "From: Grace Hopper <grace@example.test>",
    `To: ${ADDRESS}`,
    `Subject: ${subject}`,
    `Date: ${new Date().toUTCString()}`,
    `Message-ID: <${id}@example.test>`,
    "",
    "Hello.",
    "",
  ].join("\r\n");
}

beforeAll(async () => {
  ({ display, secrets, pki, dovecot, dataRoot } = await startMailPeers());
  dovecot.deliver(USER, message("Before the tray", "before"));
  app = await launchAppWithKeyring(display.name, dataRoot, secrets.bus);
  await signInWithImap(app.page, { address: ADDRESS, user: USER, password: "pass", port: dovecot.port });
  await app.page.waitForSelector('[data-testid="inbox-shell"]', { timeout: 30_000 });
  // The account as a returning user has it: restored at launch.
  await app.stop();
  app = await launchAppWithKeyring(display.name, dataRoot, secrets.bus);
}, 180_000);

afterAll(() => stopMailPeers({ app, dovecot, secrets, display, pki, dataRoot }));

const listText = (page: Page) =>
  page.evaluate(() => document.querySelector('[role="listbox"][aria-label="Messages"]')?.textContent ?? "");

async function waitForListed(page: Page, subject: string): Promise<void> {
  try {
    await page.waitForFunction(
      (text) =>
        document.querySelector('[role="listbox"][aria-label="Messages"]')?.textContent?.includes(text),
      { timeout: 60_000 },
      subject,
    );
  } catch (error) {
    await page.screenshot({ path: join(artifactsDir, "new-mail-while-hidden-failure.png") });
    throw new Error(
      `"${subject}" never listed; the list shows:\n${await listText(page)}\n${readRuntimeLog(dataRoot)}`,
      {
        cause: error,
      },
    );
  }
}

describe("new mail while the window is in the tray", () => {
  it("lists a message delivered while hidden once the window is shown again", async () => {
    const { page } = app;
    await waitForListed(page, "Before the tray");

    await requestWindowClose(display.name, "Corvanta");
    await page.waitForFunction(() => document.visibilityState === "hidden", { timeout: 15_000 });
    dovecot.deliver(USER, message("Arrived in the tray", "tray"));

    // A second launch brings the running window back, as the tray icon does.
    expect((await runToExit(display.name, dataRoot, [])).code).toBe(0);
    await page.waitForFunction(() => document.visibilityState === "visible", { timeout: 15_000 });
    await waitForListed(page, "Arrived in the tray");
    expect(await listText(page)).toContain("Before the tray");
    await page.screenshot({ path: join(artifactsDir, "new-mail-while-hidden.png") });
  });
});
