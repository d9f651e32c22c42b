import { execFileSync } from "node:child_process";
import { rmSync } from "node:fs";
import { join } from "node:path";

import type { Page } from "puppeteer-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import {
  makeTestPki,
  startDovecot,
  type DovecotPeer,
  type TestPki,
} from "../desktop-shared/src/testing/loopbackPeers";
import {
  artifactsDir,
  hostBridgeModulePath,
  invokeScript,
  newDataRoot,
  runToExit,
  type RunningApp,
} from "./support/app";
import { launchAppOnBus } from "./support/dbusSession";
import { readRuntimeLog } from "./support/runtimeLog";
import { startSecretService, type SecretServiceSession } from "./support/secretService";
import { startXvfb, type Display } from "./support/xvfb";

// The journey a new user takes, from an empty data folder to the inbox. Later
// screens extend it where their step of the journey begins.

const USER = "ada";
const ADDRESS = `${USER}@example.test`;

let display: Display;
let dataRoot: string;
let secrets: SecretServiceSession;
let pki: TestPki;
let dovecot: DovecotPeer;
let app: RunningApp;

async function launch(): Promise<RunningApp> {
  const previous = process.env.QTKEYCHAIN_BACKEND;
  process.env.QTKEYCHAIN_BACKEND = "libsecret";
  try {
    return await launchAppOnBus(display.name, dataRoot, secrets.bus);
  } finally {
    if (previous === undefined) delete process.env.QTKEYCHAIN_BACKEND;
    else process.env.QTKEYCHAIN_BACKEND = previous;
  }
}

beforeAll(async () => {
  pki = makeTestPki();
  [display, secrets, dovecot] = await Promise.all([
    startXvfb(),
    startSecretService(),
    // The shipped binary trusts only public roots, so the journey signs in
    // without TLS, which only a server on 127.0.0.1 is allowed.
    startDovecot(pki, { plaintext: true, configExtra: "ssl = no" }),
  ]);
  dataRoot = newDataRoot();
  dovecot.deliver(USER, welcomeMessage());
  // A mailbox as a new user's server has one, for the drafts compose saves.
  execFileSync("doveadm", ["-c", dovecot.config, "mailbox", "create", "-u", USER, "Drafts"]);
  app = await launch();
}, 120_000);

afterAll(async () => {
  await app?.stop();
  await Promise.all([dovecot?.stop(), secrets?.stop(), display?.stop()]);
  pki?.remove();
  if (dataRoot) rmSync(dataRoot, { recursive: true, force: true });
});

function welcomeMessage(): string {
  return [
    "From: Grace Hopper <grace@example.test>",
    `To: ${ADDRESS}`,
    "Subject: Welcome aboard",
    "Date: Tue, 15 Dec 2026 09:00:00 +0000",
    "Message-ID: <welcome@example.test>",
    "",
    "Glad to have you.",
    "",
  ].join("\r\n");
}

const shot = (page: Page, name: string) =>
  page.screenshot({ path: join(artifactsDir, `journey-${name}.png`) });

const rootText = (page: Page) => page.evaluate(() => document.getElementById("root")?.innerText ?? "");

async function waitForInboxShell(page: Page): Promise<void> {
  try {
    await page.waitForSelector('[data-testid="inbox-shell"]', { timeout: 30_000 });
  } catch (error) {
    await shot(page, "failure");
    throw new Error(`no inbox shell; the page shows:\n${await rootText(page)}\n${readRuntimeLog(dataRoot)}`, {
      cause: error,
    });
  }
}

async function waitForText(page: Page, text: string, timeout = 30_000): Promise<void> {
  try {
    await page.waitForFunction((t) => document.body.innerText.includes(t), { timeout }, text);
  } catch (error) {
    await shot(page, "failure");
    throw new Error(
      `"${text}" never appeared; the page shows:\n${await rootText(page)}\n${readRuntimeLog(dataRoot)}`,
      {
        cause: error,
      },
    );
  }
}

const focusedName = (page: Page) =>
  page.evaluate(
    () => document.activeElement?.getAttribute("aria-label") ?? document.activeElement?.textContent ?? "",
  );

/** Presses Tab until the control named `name` has the focus; fails after `limit` presses. */
async function tabTo(page: Page, name: string, limit = 20): Promise<void> {
  for (let press = 0; press < limit; press++) {
    if ((await focusedName(page)) === name) return;
    await page.keyboard.press("Tab");
  }
  throw new Error(`Tab never reached "${name}" (last: "${await focusedName(page)}")`);
}

/** Replaces the focused field's text, as a user selecting it and typing does. */
async function retype(page: Page, text: string): Promise<void> {
  await page.keyboard.down("Control");
  await page.keyboard.press("a");
  await page.keyboard.up("Control");
  await page.keyboard.press("Backspace");
  await page.keyboard.type(text);
}

async function call<T>(page: Page, command: string, args: unknown): Promise<T> {
  const answer = (await page.evaluate(invokeScript(hostBridgeModulePath(), command, args))) as {
    ok?: T;
    err?: unknown;
  };
  if ("err" in answer && answer.err !== undefined) throw new Error(`${command}: ${String(answer.err)}`);
  return answer.ok as T;
}

async function storeQuery<T>(page: Page, sql: string): Promise<T[]> {
  const dataDir = await call<string>(page, "corvanta_data_path", { filename: "" });
  return call<T[]>(page, "db_query", { path: join(dataDir, "corvanta.db"), sql, params: [] });
}

async function secretBag(page: Page): Promise<Record<string, string>> {
  const text = await call<string | null>(page, "keychain_get", { account: "corvanta:vault-bag-v1" });
  return text ? (JSON.parse(text) as Record<string, string>) : {};
}

describe("a new user's first run", () => {
  it("opens on onboarding, with the welcome, the account invitation and the IMAP row", async () => {
    const { page } = app;
    await waitForText(page, "Welcome to your");
    const welcome = await page.$eval("h1", (heading) => [
      heading.textContent,
      heading.querySelector("em")?.textContent,
    ]);
    expect(welcome).toEqual(["Welcome to your last e-mail client", "last e-mail client"]);
    const text = await rootText(page);
    for (const line of [
      "RECOMMENDED",
      "Use Corvanta everywhere",
      "Already have an account?",
      "or connect directly",
      "IMAP",
      "Trouble connecting? Report a problem",
    ]) {
      expect(text).toContain(line);
    }
    expect(await page.$('button[aria-label="Sign in with IMAP"]')).not.toBeNull();
    await shot(page, "onboarding");
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);
    await shot(page, "onboarding-dark");
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "light" }]);
  });

  it("offers a Corvanta account first, and connects without one when asked", async () => {
    const { page } = app;
    await page.click('button[aria-label="Sign in with IMAP"]');
    await waitForText(page, "Connect without a Corvanta account?");
    expect(await rootText(page)).toContain("BEFORE YOU CONNECT");
    await shot(page, "guest-nudge");
    await page.click("::-p-text(Connect anyway)");
    // No backend is reachable here: the account stays on this device.
    await waitForText(page, "Connect IMAP Account");
    expect(await rootText(page)).toContain("Enter your email server details");
  });

  it("is filled in by keyboard, and a wrong password shows the server's refusal and saves nothing", async () => {
    const { page } = app;
    expect(await focusedName(page)).toBe("Email");
    await page.keyboard.type(ADDRESS);
    await tabTo(page, "Username");
    await page.keyboard.type(USER);
    await tabTo(page, "Password");
    await page.keyboard.type("wrong");
    await tabTo(page, "IMAP Server");
    await page.keyboard.type("127.0.0.1");
    await tabTo(page, "IMAP Port");
    await tabTo(page, "TLS");
    await page.keyboard.press("Space");
    await page.keyboard.down("Shift");
    await page.keyboard.press("Tab");
    await page.keyboard.up("Shift");
    expect(await focusedName(page)).toBe("IMAP Port");
    expect(
      await page.$eval('input[aria-label="IMAP Port"]', (input) => (input as HTMLInputElement).value),
    ).toBe("143");
    await retype(page, String(dovecot.port));
    await tabTo(page, "SMTP Server");
    await page.keyboard.type("127.0.0.1");
    await shot(page, "form");
    await tabTo(page, "Connect");
    await page.keyboard.press("Enter");
    await waitForText(page, "IMAP AUTHENTICATE failed: NO");
    expect(await page.$eval('[role="alert"]', (alert) => alert.textContent)).toMatch(
      /^IMAP AUTHENTICATE failed: NO /,
    );
    expect(await rootText(page)).toContain("Report a problem");
    await shot(page, "form-error");
    expect(await storeQuery(page, "SELECT id FROM accounts")).toEqual([]);
    expect(Object.keys(await secretBag(page)).filter((key) => key.endsWith(":imapPass"))).toEqual([]);
  });

  it("connects with the right password and lands in the inbox shell with the first inbox page stored", async () => {
    const { page } = app;
    await page.focus('input[aria-label="Password"]');
    await retype(page, "pass");
    await page.keyboard.press("Enter");
    await waitForInboxShell(page);
    const [account] = await storeQuery<{ id: string; email: string; imap_json: string }>(
      page,
      "SELECT id, email, imap_json FROM accounts",
    );
    expect(account?.email).toBe(ADDRESS);
    expect(account?.imap_json).not.toContain("pass");
    const bag = await secretBag(page);
    expect(bag[`${account?.id}:imapPass`]).toBe("pass");
    const deadline = Date.now() + 20_000;
    let subjects: { subject: string }[] = [];
    while (Date.now() < deadline && subjects.length === 0) {
      subjects = await storeQuery(page, "SELECT subject FROM emails");
      if (subjects.length === 0) await new Promise((settle) => setTimeout(settle, 200));
    }
    expect(subjects).toEqual([{ subject: "Welcome aboard" }]);
    await shot(page, "inbox");
  });

  it("opens the inbox directly after a restart", async () => {
    await app.stop();
    app = await launch();
    await waitForInboxShell(app.page);
    expect(await rootText(app.page)).not.toContain("Welcome to your");
  });
});

/** A second launch with "--compose", as the tray's Compose and a desktop shortcut do. */
async function launchCompose(page: Page): Promise<void> {
  const previous = process.env.DBUS_SESSION_BUS_ADDRESS;
  process.env.DBUS_SESSION_BUS_ADDRESS = secrets.bus.address;
  try {
    expect((await runToExit(display.name, dataRoot, ["--compose"])).code).toBe(0);
  } finally {
    if (previous === undefined) delete process.env.DBUS_SESSION_BUS_ADDRESS;
    else process.env.DBUS_SESSION_BUS_ADDRESS = previous;
  }
  await page.waitForSelector('[data-testid="compose-pane"]', { timeout: 15_000 });
}

describe("writing a new message", () => {
  it("opens compose on a second launch with --compose, typed by keyboard, and queues it on Ctrl+Enter", async () => {
    const { page } = app;
    await launchCompose(page);
    expect(await focusedName(page)).toBe("Recipients");
    await page.keyboard.type("grace@example.test");
    await tabTo(page, "Add a subject");
    await page.keyboard.type("Lunch on Friday");
    await tabTo(page, "Write your message…");
    await page.keyboard.type("Shall we meet at noon?");
    await shot(page, "compose");

    await page.keyboard.down("Control");
    await page.keyboard.press("Enter");
    await page.keyboard.up("Control");
    await page.waitForFunction(() => !document.querySelector('[data-testid="compose-pane"]'), {
      timeout: 10_000,
    });
    const [queued] = await storeQuery<{ draft_json: string }>(page, "SELECT draft_json FROM outbox");
    const draft = JSON.parse(queued?.draft_json ?? "{}") as {
      subject?: string;
      bodyText?: string;
      to?: unknown;
    };
    expect(draft).toMatchObject({
      subject: "Lunch on Friday",
      bodyText: "Shall we meet at noon?",
      to: [{ email: "grace@example.test" }],
    });
  });

  it("shows why a message without recipients cannot be sent", async () => {
    const { page } = app;
    await launchCompose(page);
    await tabTo(page, "Add a subject");
    await page.keyboard.type("Nobody");
    await tabTo(page, "Send");
    await page.keyboard.press("Enter");
    await waitForText(page, "At least one recipient is required");
    await shot(page, "compose-error");
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);
    await shot(page, "compose-error-dark");
    await page.emulateMediaFeatures([]);
  });

  it("saves a draft into the server's Drafts folder", async () => {
    const { page } = app;
    await page.keyboard.press("Escape");
    await launchCompose(page);
    await tabTo(page, "Add a subject");
    await page.keyboard.type("Plans for Monday");
    await tabTo(page, "Save draft");
    await page.keyboard.press("Enter");
    await waitForText(page, "Draft saved ");
    await shot(page, "compose-saved");
    const drafts = execFileSync(
      "doveadm",
      ["-c", dovecot.config, "fetch", "-u", USER, "hdr", "mailbox", "Drafts", "all"],
      {
        encoding: "utf8",
      },
    );
    expect(drafts).toContain("Subject: Plans for Monday");
  });
});
