import { join } from "node:path";

import type { Page } from "puppeteer-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import type { DovecotPeer, TestPki } from "../desktop-shared/src/testing/loopbackPeers";
import { artifactsDir, type RunningApp } from "./support/app";
import { launchAppWithKeyring } from "./support/dbusSession";
import { signInWithImap } from "./support/imapSignIn";
import { startMailPeers, stopMailPeers } from "./support/mailPeers";
import { readRuntimeLog } from "./support/runtimeLog";
import type { SecretServiceSession } from "./support/secretService";
import type { Display } from "./support/xvfb";

// The inbox a new user sees in the same session as adding the account: no
// restart between the IMAP form and the message list.

const USER = "mae";
const ADDRESS = `${USER}@example.test`;
const SUBJECTS = ["Harbour tour", "Library card", "Choir practice"];

let display: Display;
let dataRoot: string;
let secrets: SecretServiceSession;
let pki: TestPki;
let dovecot: DovecotPeer;
let app: RunningApp;

function message(subject: string, day: number): string {
  return [
    "From: Tom Reed <tom@example.test>",
    `To: ${ADDRESS}`,
    `Subject: ${subject}`,
    `Date: Mon, ${day} Dec 2026 09:00:00 +0000`,
    `Message-ID: <${subject.replace(/ /g, "-")}@example.test>`,
    "",
    `About ${subject}.`,
    "",
  ].join("\r\n");
}

beforeAll(async () => {
  ({ display, secrets, pki, dovecot, dataRoot } = await startMailPeers());
  SUBJECTS.forEach((subject, i) => dovecot.deliver(USER, message(subject, 7 + i)));
  app = await launchAppWithKeyring(display.name, dataRoot, secrets.bus);
}, 120_000);

afterAll(async () => {
  await stopMailPeers({ app, dovecot, secrets, display, pki, dataRoot });
});

const shot = (page: Page, name: string) =>
  page.screenshot({ path: join(artifactsDir, `first-inbox-${name}.png`) });

const LIST = '[role="listbox"][aria-label="Messages"]';

async function waitFor(page: Page, what: string, test: (arg: string) => boolean, arg: string) {
  try {
    await page.waitForFunction(test, { timeout: 30_000 }, arg);
  } catch (error) {
    await shot(page, "failure");
    const text = await page.evaluate(() => document.body.innerText);
    throw new Error(`${what} never happened; the page shows:\n${text}\n${readRuntimeLog(dataRoot)}`, {
      cause: error,
    });
  }
}

describe("the first inbox after adding an account", () => {
  it("lists the synced messages and counts them without a restart", async () => {
    const { page } = app;
    await signInWithImap(page, { address: ADDRESS, user: USER, password: "pass", port: dovecot.port });
    await page.waitForSelector('[data-testid="inbox-shell"]', { timeout: 30_000 });
    await waitFor(
      page,
      "three rows in the message list",
      (list) => document.querySelectorAll(`${list} [role="option"]`).length === 3,
      LIST,
    );
    const count = await page.$eval('[data-testid="message-count"]', (line) => line.textContent ?? "");
    expect(count).toBe("3 messages · 3 unread");
    const subjects = await page.$$eval(`${LIST} [role="option"]`, (rows) =>
      rows.map((row) => row.getAttribute("aria-label") ?? ""),
    );
    expect(subjects.map((label) => SUBJECTS.find((subject) => label.includes(subject)))).toEqual([
      "Choir practice",
      "Library card",
      "Harbour tour",
    ]);
    await shot(page, "listed");
  });
});
