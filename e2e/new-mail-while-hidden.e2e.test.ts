import type { Page } from "puppeteer-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { requestWindowClose, runToExit, type RunningApp } from "./support/app";
import { startMailPeers, stopMailPeers, type MailPeers } from "./support/mailPeers";
import { launchAppWithKeyring } from "./support/dbusSession";
import { signInWithImap } from "./support/imapSignIn";
import { conditionWaiter, screenshots } from "./support/pageActions";

const USER = "lin";
const ADDRESS = `${USER}@example.test`;

let peers: MailPeers;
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
  peers = await startMailPeers();
  peers.dovecot.deliver(USER, message("Before the tray", "before"));
  app = await launchAppWithKeyring(peers.display.name, peers.dataRoot, peers.secrets.bus);
  await signInWithImap(app.page, {
    address: ADDRESS,
    user: USER,
    password: "pass",
    port: peers.dovecot.port,
  });
  await app.page.waitForSelector('[data-testid="inbox-shell"]', { timeout: 30_000 });
  // The account as a returning user has it: restored at launch.
  await app.stop();
  app = await launchAppWithKeyring(peers.display.name, peers.dataRoot, peers.secrets.bus);
}, 180_000);

afterAll(() => stopMailPeers({ ...peers, app }));

const listText = (page: Page) =>
  page.evaluate(() => document.querySelector('[role="listbox"][aria-label="Messages"]')?.textContent ?? "");

const { shot } = screenshots("new-mail-while-hidden");
const waitFor = conditionWaiter(
  (page) => shot(page, "failure"),
  () => peers.dataRoot,
);

const waitForListed = (page: Page, subject: string) =>
  waitFor(
    page,
    `"${subject}" listed`,
    (text) =>
      document.querySelector('[role="listbox"][aria-label="Messages"]')?.textContent?.includes(text) === true,
    subject,
    60_000,
  );

describe("new mail while the window is in the tray", () => {
  it("lists a message delivered while hidden once the window is shown again", async () => {
    const { page } = app;
    await waitForListed(page, "Before the tray");

    await requestWindowClose(peers.display.name, "Corvanta");
    await page.waitForFunction(() => document.visibilityState === "hidden", { timeout: 15_000 });
    peers.dovecot.deliver(USER, message("Arrived in the tray", "tray"));

    // A second launch brings the running window back, as the tray icon does.
    expect((await runToExit(peers.display.name, peers.dataRoot, [])).code).toBe(0);
    await page.waitForFunction(() => document.visibilityState === "visible", { timeout: 15_000 });
    await waitForListed(page, "Arrived in the tray");
    expect(await listText(page)).toContain("Before the tray");
    await shot(page, "shown");
  });
});
