import { join } from "node:path";

import type { Page } from "puppeteer-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { artifactsDir, type RunningApp } from "./support/app";
import { launchAppWithKeyring } from "./support/dbusSession";
import { declineFirstAccountPrompt, signInWithImap } from "./support/imapSignIn";
import { startMailPeers, stopMailPeers, type MailPeersWithSmtp } from "./support/mailPeers";
import { readMessage } from "./support/mimeParts";
import { focusedName, tabTo, textWaiter } from "./support/pageActions";
import { readRuntimeLog } from "./support/runtimeLog";
import { usePlainSmtp } from "./support/smtpSettings";

// A message the SMTP server keeps refusing: the outbox gives up after its
// attempts, the failure banner names it, and Retry delivers it once the server
// takes mail again.

const USER = "lena";
const ADDRESS = `${USER}@example.test`;
const PASSWORD = "pass";
const REFUSAL = "554 5.7.1 Message refused by local policy";
const RECIPIENTS = [
  "maximiliane.obermeyer-kowalczyk@partners.example.test",
  "jean-baptiste.de-la-fontaine@example.test",
  "sam@example.test",
];
const SUBJECT = "Signed contract";
const BANNER = '[role="region"][aria-label="Failed actions"]';

let peers: MailPeersWithSmtp;
let app: RunningApp;

const launch = () => launchAppWithKeyring(peers.display.name, peers.dataRoot, peers.secrets.bus);
const shot = (page: Page, name: string) =>
  page.screenshot({ path: join(artifactsDir, `send-failure-${name}.png`) });
const waitForText = textWaiter(
  (page) => shot(page, "failure"),
  () => peers.dataRoot,
);

async function bothThemes(page: Page, name: string): Promise<void> {
  await shot(page, name);
  await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);
  await new Promise((settle) => setTimeout(settle, 300));
  await shot(page, `${name}-dark`);
  await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "light" }]);
}

async function eventually(what: string, check: () => boolean | Promise<boolean>, timeout = 30_000) {
  const deadline = Date.now() + timeout;
  while (!(await check())) {
    if (Date.now() > deadline) throw new Error(`${what} never happened\n${readRuntimeLog(peers.dataRoot)}`);
    await new Promise((settle) => setTimeout(settle, 200));
  }
}

const dataCommands = () =>
  peers.smtp.events.filter((event) => event.event === "command" && event.line.toUpperCase() === "DATA")
    .length;
const received = () => peers.smtp.events.filter((event) => event.event === "message");

/** Focuses the control by its name and presses Enter, as a keyboard user does. */
async function press(page: Page, name: string): Promise<void> {
  await page.waitForSelector(`[aria-label="${name}"], ::-p-text(${name})`, { timeout: 15_000 });
  await page.evaluate((wanted) => {
    const all = [...document.querySelectorAll<HTMLElement>("button, [role=option]")];
    all.find((el) => (el.getAttribute("aria-label") ?? el.textContent?.trim()) === wanted)?.focus();
  }, name);
  expect(await focusedName(page)).toBe(name);
  await page.keyboard.press("Enter");
}

beforeAll(async () => {
  peers = await startMailPeers({ smtpPassword: PASSWORD });
  app = await launch();
  await signInWithImap(app.page, {
    address: ADDRESS,
    user: USER,
    password: PASSWORD,
    port: peers.dovecot.port,
  });
  await app.page.waitForSelector('[data-testid="inbox-shell"]', { timeout: 30_000 });
  await declineFirstAccountPrompt(app.page);
  await usePlainSmtp(app.page, peers.smtp.ports.plain);
  await app.stop();
  app = await launch();
  await app.page.waitForSelector('[data-testid="inbox-shell"]', { timeout: 30_000 });
}, 180_000);

afterAll(() => stopMailPeers({ ...peers, app }));

describe("a send the server keeps refusing", () => {
  it("shows '1 message failed to send' with its recipients, and Retry delivers it once the server is fixed", async () => {
    let { page } = app;
    peers.smtp.deferMessages(REFUSAL);
    await page.keyboard.down("Control");
    await page.keyboard.press("n");
    await page.keyboard.up("Control");
    await page.waitForSelector('[data-testid="compose-pane"]', { timeout: 15_000 });
    await eventually("the recipients field focused", async () => (await focusedName(page)) === "Recipients");
    await page.keyboard.type(RECIPIENTS.join(", "));
    await tabTo(page, "Add a subject");
    await page.keyboard.type(SUBJECT);
    await tabTo(page, "Message body");
    await page.keyboard.type("Signed and attached.");
    await page.keyboard.down("Control");
    await page.keyboard.press("Enter");
    await page.keyboard.up("Control");
    await eventually("the first refused attempt", () => dataCommands() === 1);
    const recipients = peers.smtp.events.flatMap((event) =>
      event.event === "command" && /^RCPT TO:/i.test(event.line) ? [event.line] : [],
    );
    expect(recipients).toEqual(RECIPIENTS.map((address) => `RCPT TO:<${address}>`));
    expect(await page.$(BANNER)).toBeNull();

    // The outbox waits longer after each refusal; a start sends what waits at once, so restarts spend the
    // rest of its five attempts without waiting minutes.
    for (let attempt = 2; attempt <= 5; attempt++) {
      await app.stop();
      app = await launch();
      await eventually(`refused attempt ${attempt}`, () => dataCommands() === attempt);
    }
    page = app.page;
    await page.waitForSelector('[data-testid="inbox-shell"]', { timeout: 30_000 });
    await waitForText(page, "1 message failed to send");
    expect(received()).toHaveLength(0);
    const summary = await page.$eval(BANNER, (node) => (node as HTMLElement).innerText);
    expect(summary).toContain("1 message failed to send");
    await bothThemes(page, "banner");

    await press(page, "Expand failure list");
    const row = `Send to ${RECIPIENTS[0]}, ${RECIPIENTS[1]}, +1 more (`;
    await waitForText(page, row);
    const retry = await page.$eval(BANNER, (node) =>
      [...node.querySelectorAll("button")]
        .map((button) => button.getAttribute("aria-label") ?? "")
        .find((label) => label.startsWith("Retry: ")),
    );
    expect(retry).toMatch(/^Retry: Send to .+, \+1 more \(.+\)$/);
    expect(await page.$eval(BANNER, (node) => (node as HTMLElement).innerText)).toContain(
      "Message refused by local policy",
    );
    await bothThemes(page, "banner-expanded");

    peers.smtp.accept();
    const seen = peers.smtp.events.length;
    await press(page, retry ?? "Retry");
    const message = readMessage(Buffer.from((await peers.smtp.next("message", seen)).data, "base64"));
    expect(message.subject).toBe(SUBJECT);
    await page.waitForFunction((s) => document.querySelector(s) === null, { timeout: 30_000 }, BANNER);
    await new Promise((settle) => setTimeout(settle, 1_000));
    expect(received()).toHaveLength(1);
    await bothThemes(page, "delivered");
  });
});
