import { join } from "node:path";

import type { Page } from "puppeteer-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { type DovecotPeer, type TestPki } from "../desktop-shared/src/testing/loopbackPeers";
import { artifactsDir, type RunningApp } from "./support/app";
import { startMailPeers, stopMailPeers } from "./support/mailPeers";
import { launchAppOnBus } from "./support/dbusSession";
import { queryMailStore } from "./support/hostCalls";
import { readRuntimeLog } from "./support/runtimeLog";
import { type SecretServiceSession } from "./support/secretService";
import { storeImapAccount } from "./support/storedImapAccount";
import { type Display } from "./support/xvfb";

// A start with an IMAP account stored beforehand: no onboarding, the account
// loaded from this device and its inbox's first page synced.

const USER = "grace";
const ADDRESS = `${USER}@example.test`;
const SUBJECTS = ["Quarterly numbers", "Lunch on Friday?", "Your ticket"] as const;
// The same credential store back end for the preparation and the application.
const KEYCHAIN = { QTKEYCHAIN_BACKEND: "libsecret" };

let display: Display;
let secrets: SecretServiceSession;
let pki: TestPki;
let dovecot: DovecotPeer;
let dataRoot: string;
let app: RunningApp;

function message(subject: string, day: number): string {
  return [
    "From: Ada Lovelace <ada@example.test>",
    `To: ${ADDRESS}`,
    `Subject: ${subject}`,
    `Date: ${day} Dec 2026 09:00:00 +0000`,
    `Message-ID: <stored-${day}@example.test>`,
    "",
    `About ${subject.toLowerCase()}.`,
    "",
  ].join("\r\n");
}

beforeAll(async () => {
  ({ display, secrets, pki, dovecot, dataRoot } = await startMailPeers());
  SUBJECTS.forEach((subject, index) => dovecot.deliver(USER, message(subject, 10 + index)));
  await storeImapAccount(
    dataRoot,
    { ...KEYCHAIN, DBUS_SESSION_BUS_ADDRESS: secrets.bus.address },
    {
      email: ADDRESS,
      login: USER,
      password: "pass",
      imapHost: "127.0.0.1",
      imapPort: dovecot.port,
      useTls: false,
      smtpHost: "127.0.0.1",
      smtpPort: 587,
      smtpSecurity: "starttls",
    },
  );
}, 120_000);

afterAll(() => stopMailPeers({ app, dovecot, secrets, display, pki, dataRoot }));

const rootText = (page: Page) => page.evaluate(() => document.getElementById("root")?.innerText ?? "");

describe("starting with an IMAP account stored on this device", () => {
  it("opens the inbox shell directly and syncs the inbox's first page into the store", async () => {
    app = await launchAppOnBus(display.name, dataRoot, secrets.bus, KEYCHAIN);
    const { page } = app;
    try {
      await page.waitForSelector('[data-testid="inbox-shell"]', { timeout: 30_000 });
    } catch (error) {
      await page.screenshot({ path: join(artifactsDir, "stored-account-failure.png") });
      throw new Error(`no inbox shell:\n${await rootText(page)}\n${readRuntimeLog(dataRoot)}`, {
        cause: error,
      });
    }
    expect(await rootText(page)).not.toContain("Welcome to your");

    const [account] = await queryMailStore<{ id: string; email: string }>(
      page,
      "SELECT id, email FROM accounts",
    );
    expect(account?.email).toBe(ADDRESS);
    let subjects: string[] = [];
    for (const deadline = Date.now() + 20_000; Date.now() < deadline && subjects.length < 3;) {
      const rows = await queryMailStore<{ subject: string }>(
        page,
        "SELECT subject FROM emails ORDER BY subject",
      );
      subjects = rows.map((row) => row.subject);
      if (subjects.length < 3) await new Promise((settle) => setTimeout(settle, 200));
    }
    expect(subjects).toEqual([...SUBJECTS].sort());
    // Start-up loaded it from this device: the bootstrap said so, and no adapter failed.
    const log = readRuntimeLog(dataRoot);
    expect(log).toContain("bootstrap finished: ready");
    expect(log).not.toContain("failed to construct adapter");
    await page.waitForFunction(
      (subject) => document.body.innerText.includes(subject),
      { timeout: 20_000 },
      SUBJECTS[2],
    );
    await page.screenshot({ path: join(artifactsDir, "stored-account-inbox.png") });
  });
});
