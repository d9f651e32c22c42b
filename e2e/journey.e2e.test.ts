import { execFileSync } from "node:child_process";
import { join } from "node:path";

import type { Page } from "puppeteer-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { type DovecotPeer, type TestPki } from "../desktop-shared/src/testing/loopbackPeers";
import { artifactsDir, runToExit, type RunningApp } from "./support/app";
import { createMailboxes, startMailPeers, stopMailPeers } from "./support/mailPeers";
import { type CountingSink, startCountingSink } from "./support/countingSink";
import { callHost as call, queryMailStore as storeQuery } from "./support/hostCalls";
import { launchAppWithKeyring } from "./support/dbusSession";
import { focusedName, retype, tabTo, textWaiter } from "./support/pageActions";
import { readRuntimeLog } from "./support/runtimeLog";
import { type SecretServiceSession } from "./support/secretService";
import { type Display } from "./support/xvfb";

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

const launch = (): Promise<RunningApp> => launchAppWithKeyring(display.name, dataRoot, secrets.bus);

beforeAll(async () => {
  ({ display, secrets, pki, dovecot, dataRoot } = await startMailPeers());
  dovecot.deliver(USER, welcomeMessage());
  // A mailbox as a new user's server has one, for the drafts compose saves.
  createMailboxes(dovecot, USER, "Drafts");
  app = await launch();
}, 120_000);

afterAll(() => stopMailPeers({ app, dovecot, secrets, display, pki, dataRoot }));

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

const waitForText = textWaiter(
  (page) => shot(page, "failure"),
  () => dataRoot,
);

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

/** The server's flags of the INBOX message whose subject holds `subject`. */
function serverFlags(subject: string): string {
  const out = execFileSync(
    "doveadm",
    ["-c", dovecot.config, "fetch", "-u", USER, "flags hdr.subject", "mailbox", "INBOX", "all"],
    { encoding: "utf8" },
  );
  return out.split("\f").find((entry) => entry.includes(subject)) ?? "";
}

async function waitForServerFlags(read: () => string, has: string, present: boolean): Promise<void> {
  const deadline = Date.now() + 15_000;
  while (read().includes(has) !== present) {
    if (Date.now() > deadline)
      throw new Error(`flags never ${present ? "gained" : "lost"} ${has}: ${read()}`);
    await new Promise((settle) => setTimeout(settle, 200));
  }
}

const toolbarLabels = (page: Page) =>
  page.$$eval('[role="toolbar"] button', (buttons) =>
    buttons.map((button) => button.getAttribute("aria-label")),
  );

describe("the reading pane before a conversation is chosen", () => {
  it("shows the empty reading pane until a conversation is chosen", async () => {
    const { page } = app;
    await waitForText(page, "Choose a conversation");
    const text = await rootText(page);
    for (const line of [
      "ONE INBOX",
      "The account, provider rules, and reply identity stay with the thread.",
      "Search locally",
      "Reply from the right account",
      "Triage without switching apps",
    ]) {
      expect(text.toUpperCase()).toContain(line.toUpperCase());
    }
    await shot(page, "reading-empty");
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);
    await shot(page, "reading-empty-dark");
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "light" }]);
  });
});

function mail(from: string, subject: string, date: string, id: string): string {
  return [
    `From: ${from}`,
    `To: ${ADDRESS}`,
    `Subject: ${subject}`,
    `Date: ${date}`,
    `Message-ID: <${id}@example.test>`,
    "",
    "Body.",
    "",
  ].join("\r\n");
}

const LONG_SUBJECT =
  "Quarterly planning notes for the infrastructure migration, the budget review and everything else we discussed on Thursday";

const optionStates = (page: Page) =>
  page.$$eval('[role="listbox"][aria-label="Messages"] [role="option"]', (rows) =>
    rows.map((row) => ({
      label: row.getAttribute("aria-label") ?? "",
      selected: row.getAttribute("aria-selected") === "true",
      tabbable: row.getAttribute("tabindex") === "0",
    })),
  );

const countLine = (page: Page) =>
  page.$eval('[data-testid="message-count"]', (line) => line.textContent ?? "");

describe("the message list", () => {
  it("shows the inbox rows under their date separators with the header counts", async () => {
    const { page } = app;
    dovecot.deliver(
      USER,
      mail(
        "Ada Augusta King-Noel, Countess of Lovelace <countess@example.test>",
        LONG_SUBJECT,
        "Mon, 14 Dec 2026 08:00:00 +0000",
        "long",
      ),
    );
    dovecot.deliver(
      USER,
      mail(
        "Charles Babbage <charles@example.test>",
        "Difference engine",
        "Sun, 01 Nov 2026 08:00:00 +0000",
        "engine",
      ),
    );
    await waitForText(page, "Welcome aboard");
    await page.click('button[aria-label="Refresh — check for new mail"]');
    await waitForText(page, "Difference engine");
    expect(await countLine(page)).toBe("3 messages · 3 unread");
    const rows = await optionStates(page);
    // Rows go by the server's arrival time, newest first: all three arrived today.
    expect(rows.map((row) => / subject (.*), received /.exec(row.label)?.[1])).toEqual([
      "Difference engine",
      LONG_SUBJECT,
      "Welcome aboard",
    ]);
    expect(rows[0]?.label).toMatch(/^Unread, from Charles Babbage, subject Difference engine, received /);
    const separators = await page.$$eval("[data-separator]", (nodes) =>
      nodes.map((node) => node.textContent),
    );
    expect(separators).toEqual(["TODAY"]);
    await shot(page, "list");
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);
    await shot(page, "list-dark");
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "light" }]);
  });

  it("moves the selection by keyboard, extends it with Shift, and lets Tab reach only the selected row", async () => {
    const { page } = app;
    await page.hover('[role="listbox"][aria-label="Messages"]');
    await page.keyboard.press("ArrowDown");
    await page.waitForFunction(
      () => document.querySelector('[role="option"][aria-selected="true"]') !== null,
    );
    expect((await optionStates(page)).map((row) => row.selected)).toEqual([true, false, false]);
    await page.keyboard.press("j");
    await page.waitForFunction(
      () => document.querySelectorAll('[role="option"]')[1]?.getAttribute("aria-selected") === "true",
    );
    expect((await optionStates(page)).map((row) => row.tabbable)).toEqual([false, true, false]);
    await page.keyboard.press("ArrowUp");
    await page.keyboard.down("Shift");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.up("Shift");
    await waitForText(page, "3 selected");
    expect((await optionStates(page)).map((row) => row.selected)).toEqual([true, true, true]);
    await shot(page, "list-selected");
    await page.click('button[aria-label="Sort oldest first"]');
    await page.waitForSelector('button[aria-label="Sort newest first"]');
    const subjects = async () =>
      (await optionStates(page)).map((row) => / subject (.*), received /.exec(row.label)?.[1]);
    expect(await subjects()).toEqual(["Welcome aboard", LONG_SUBJECT, "Difference engine"]);
    await page.click('button[aria-label="Sort newest first"]');
  });

  it("narrows the list with the quick filter bar and relaxes it one Escape at a time", async () => {
    const { page } = app;
    await page.keyboard.down("Control");
    await page.keyboard.down("Shift");
    await page.keyboard.press("k");
    await page.keyboard.up("Shift");
    await page.keyboard.up("Control");
    await page.waitForSelector('input[aria-label="Quick filter query"]');
    expect(await focusedName(page)).toBe("Quick filter query");
    await page.keyboard.type("engine");
    await page.waitForFunction(() => document.querySelectorAll('[role="option"]').length === 1);
    expect(await countLine(page)).toBe("1 message · 1 unread");
    await page.click('button[aria-label="Unread"]');
    await shot(page, "quick-filter");
    await page.focus('input[aria-label="Quick filter query"]');
    await retype(page, "nothing matches this");
    await waitForText(page, "Nothing here");
    // The three selected messages are hidden by the filter, so the header counts none of them.
    expect(await page.evaluate(() => document.body.innerText.includes("selected"))).toBe(false);
    expect(
      await page.$eval(
        'input[aria-label="Select all messages"]',
        (box) => (box as HTMLInputElement).indeterminate,
      ),
    ).toBe(false);
    await shot(page, "list-empty");
    await page.keyboard.press("Escape");
    expect(await page.$eval('button[aria-label="Unread"]', (b) => b.getAttribute("aria-pressed"))).toBe(
      "false",
    );
    await page.keyboard.press("Escape");
    await page.waitForFunction(() => document.querySelectorAll('[role="option"]').length === 3);
    // Shown again, they are still selected.
    await waitForText(page, "3 selected");
    await page.keyboard.press("Escape");
    await page.waitForFunction(
      () => document.querySelector('input[aria-label="Quick filter query"]') === null,
    );
  });
});

describe("reading a message", () => {
  const READ_SUBJECT = "Notes from the reading room";
  const readRow = `[role="option"][aria-label*="${READ_SUBJECT}"]`;
  const flags = () => serverFlags(READ_SUBJECT);

  it("opens a message from the inbox, shows its sender and marks it read on the server after a second", async () => {
    const { page } = app;
    dovecot.deliver(
      USER,
      mail("Grace Hopper <grace@example.test>", READ_SUBJECT, "Tue, 15 Dec 2026 11:00:00 +0000", "reading"),
    );
    await page.click('button[aria-label="Refresh — check for new mail"]');
    await page.waitForSelector(readRow, { timeout: 30_000 });
    expect(flags()).not.toContain("\\Seen");
    await page.click(readRow);
    await page.waitForFunction(
      (t) => document.querySelector("h1")?.textContent === t,
      { timeout: 15_000 },
      READ_SUBJECT,
    );
    // The body arrives once the body fetcher runs; until then the card says it is loading.
    expect(await rootText(page)).toContain("<grace@example.test>");
    expect(await rootText(page)).toContain("to ada@example.test");
    await waitForServerFlags(flags, "\\Seen", true);
    expect(await toolbarLabels(page)).toEqual(
      expect.arrayContaining(["Archive", "Delete", "Star", "Mark as unread"]),
    );
    await shot(page, "reading-message");
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);
    await shot(page, "reading-message-dark");
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "light" }]);
  });

  it("stars and marks unread from the toolbar, reaching the server, and reads it again while open", async () => {
    const { page } = app;
    await page.click('[role="toolbar"] button[aria-label="Star"]');
    await waitForServerFlags(flags, "\\Flagged", true);
    await page.waitForSelector('[role="toolbar"] button[aria-label="Unstar"]', { timeout: 10_000 });
    await page.click('[role="toolbar"] button[aria-label="Mark as unread"]');
    await waitForServerFlags(flags, "\\Seen", false);
    await shot(page, "reading-starred-unread");
    // Still open, so the countdown runs again and marks it read once more.
    await waitForServerFlags(flags, "\\Seen", true);
  });

  it("wraps a long subject to at most three lines", async () => {
    const { page } = app;
    const row = '[role="option"][aria-label*="Quarterly planning notes"]';
    await page.click(row);
    await page.waitForFunction(
      (t) => document.querySelector("h1")?.textContent === t,
      { timeout: 15_000 },
      LONG_SUBJECT,
    );
    const lines = await page.$eval(
      "h1",
      (h1) => h1.getBoundingClientRect().height / parseFloat(getComputedStyle(h1).lineHeight),
    );
    expect(lines).toBeLessThanOrEqual(3.01);
    await shot(page, "reading-long-subject");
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
    await tabTo(page, "Message body");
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
    // The action bar sits above the header.
    await tabTo(page, "Send", 20, true);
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
    await tabTo(page, "Save draft", 20, true);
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

/** A newsletter in HTML whose images live on the counting sink: nothing may reach it until asked. */
function newsletterMessage(origin: string): string {
  const html = [
    "<!doctype html><html><head><style>h1{font-family:Georgia,serif}</style></head><body>",
    "<h1>Winter sale</h1>",
    `<p><img src="${origin}/hero.png" width="320" height="120" alt="Hero"></p>`,
    `<table><tr><td style="background-image: url('${origin}/cell.png'); padding: 12px">`,
    "<p>Every coat is half price until Sunday.</p>",
    '<p><a href="https://shop.example/coats">See the coats</a></p>',
    "</td></tr></table></body></html>",
  ].join("\r\n");
  return [
    "From: Shop News <news@shop.example>",
    `To: ${ADDRESS}`,
    "Subject: Winter sale",
    "Date: Tue, 15 Dec 2026 12:00:00 +0000",
    "Message-ID: <winter-sale@shop.example>",
    "MIME-Version: 1.0",
    "Content-Type: text/html; charset=utf-8",
    "",
    html,
    "",
  ].join("\r\n");
}

/** The text of the shown message's body frame, once it holds `text`. */
async function bodyFrameText(page: Page, text: string): Promise<string> {
  try {
    await page.waitForFunction(
      (t) => {
        const frame = document.querySelector<HTMLIFrameElement>('iframe[title="email-body"]');
        return frame?.contentDocument?.body?.innerText.includes(t) ?? false;
      },
      { timeout: 30_000 },
      text,
    );
  } catch (error) {
    await shot(page, "failure");
    throw new Error(
      `the body frame never showed "${text}":\n${await rootText(page)}\n${readRuntimeLog(dataRoot)}`,
      {
        cause: error,
      },
    );
  }
  return page.$eval('iframe[title="email-body"]', (frame) => frame.contentDocument?.body?.innerText ?? "");
}

describe("reading a message's body", () => {
  let sink: CountingSink;
  beforeAll(async () => {
    sink = await startCountingSink();
    // Delivered ahead: the refreshes before have used up most of this minute's pulls.
    dovecot.deliver(USER, newsletterMessage(`https://127.0.0.1:${sink.port}`));
  });
  afterAll(async () => {
    await sink?.close();
  });

  it("shows a text message's body in the pane", async () => {
    const { page } = app;
    // The draft written before still holds the pane's place.
    await page.keyboard.press("Escape");
    await page.waitForFunction(() => !document.querySelector('[data-testid="compose-pane"]'), {
      timeout: 10_000,
    });
    await page.click('[role="option"][aria-label*="Welcome aboard"]');
    await page.waitForFunction(
      () =>
        document
          .querySelector<HTMLElement>('section[aria-label="Reading pane"] article')
          ?.innerText.includes("Glad to have you.") ?? false,
      { timeout: 30_000 },
    );
    expect(await page.$('iframe[title="email-body"]')).toBeNull();
    await shot(page, "body-text");
  });

  it("shows a newsletter in the sandboxed frame with its images held back until asked", async () => {
    const { page } = app;
    await page.click('button[aria-label="Refresh — check for new mail"]');
    const row = '[role="option"][aria-label*="Winter sale"]';
    // At most six pulls start a minute: this one may wait for the window to pass.
    await page.waitForSelector(row, { timeout: 70_000 });
    await page.click(row);
    expect(await bodyFrameText(page, "Every coat is half price until Sunday.")).toContain("Winter sale");
    const frame = await page.$eval('iframe[title="email-body"]', (node) => ({
      sandbox: node.getAttribute("sandbox"),
      bridge: "qt" in (node.contentWindow ?? {}),
    }));
    expect(frame).toEqual({
      sandbox: "allow-same-origin allow-popups allow-popups-to-escape-sandbox",
      bridge: false,
    });
    await waitForText(page, "Remote content hidden for your privacy.");
    await new Promise((settle) => setTimeout(settle, 2_000));
    expect(sink.connections()).toBe(0);
    await shot(page, "body-blocked");
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);
    await shot(page, "body-blocked-dark");
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "light" }]);

    await page.click('button[aria-label="Show remote content for this message"]');
    await page.waitForFunction(
      () => !document.body.innerText.includes("Remote content hidden for your privacy."),
    );
    for (let waited = 0; waited < 10_000 && sink.connections() === 0; waited += 100)
      await new Promise((settle) => setTimeout(settle, 100));
    expect(sink.connections()).toBeGreaterThan(0);
    await shot(page, "body-shown");
  });
  it("forgets 'Show this message' after a restart, and keeps 'Always show from' across one", async () => {
    const row = '[role="option"][aria-label*="Winter sale"]';
    const reopen = async () => {
      await app.stop();
      app = await launch();
      await waitForInboxShell(app.page);
      await app.page.waitForSelector(row, { timeout: 30_000 });
      await app.page.click(row);
      return bodyFrameText(app.page, "Every coat is half price until Sunday.");
    };
    await reopen();
    await waitForText(app.page, "Remote content hidden for your privacy.");
    await app.page.click('button[aria-label="Always show remote content from Shop News"]');
    await app.page.waitForFunction(
      () => !document.body.innerText.includes("Remote content hidden for your privacy."),
    );
    // The images asked for now have been tried; what comes after the restart is its own.
    await new Promise((settle) => setTimeout(settle, 2_000));
    const before = sink.connections();

    await reopen();
    for (let waited = 0; waited < 10_000 && sink.connections() === before; waited += 100)
      await new Promise((settle) => setTimeout(settle, 100));
    expect(sink.connections()).toBeGreaterThan(before);
    expect(await rootText(app.page)).not.toContain("Remote content hidden for your privacy.");
    await shot(app.page, "body-always-shown");
  });
  it("asks before a link in the body leaves for the browser, and Escape keeps the reader here", async () => {
    const { page } = app;
    const handle = await page.$('iframe[title="email-body"]');
    const frame = await handle?.contentFrame();
    if (!frame) throw new Error("no body frame");
    await frame.click('a[href="https://shop.example/coats"]');
    await waitForText(page, "Open external link?");
    const dialog = await page.$eval('[aria-modal="true"]', (node) => (node as HTMLElement).innerText);
    expect(dialog).toContain("Actually points to");
    expect(dialog).toContain("https://shop.example/coats");
    expect(dialog).not.toContain("SUSPICIOUS");
    await shot(page, "body-link-dialog");
    await page.keyboard.press("Escape");
    await page.waitForFunction(() => !document.body.innerText.includes("Open external link?"));
  });
});

describe("a conversation in the reading pane", () => {
  const TRIP = "Trip to the coast";
  const threadRow = `[role="option"][aria-label*="${TRIP}"]`;
  const doveadm = (...args: string[]) =>
    execFileSync("doveadm", ["-c", dovecot.config, ...args], { encoding: "utf8" });
  /** The server's flags of the INBOX message with this Message-ID. */
  const flagsOf = (id: string) => () =>
    doveadm("fetch", "-u", USER, "flags", "mailbox", "INBOX", "header", "Message-ID", `<${id}@example.test>`);

  /**
   * A Date header of today, `seconds` after midnight in this machine's zone:
   * a card shows a message of today by its time alone ("12:00 AM"), whatever
   * the hour the test runs at.
   */
  function todaySecondsAfterMidnight(seconds: number): string {
    const at = new Date();
    at.setHours(0, 0, seconds, 0);
    const two = (n: number) => String(n).padStart(2, "0");
    const offset = -at.getTimezoneOffset();
    const zone = `${offset < 0 ? "-" : "+"}${two(Math.floor(Math.abs(offset) / 60))}${two(Math.abs(offset) % 60)}`;
    const weekday = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"][at.getDay()];
    const month = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"][
      at.getMonth()
    ];
    const time = `${two(at.getHours())}:${two(at.getMinutes())}:${two(at.getSeconds())}`;
    return `${weekday}, ${two(at.getDate())} ${month} ${at.getFullYear()} ${time} ${zone}`;
  }

  function reply(from: string, id: string, date: string, chain: string[], body: string): string {
    const refs = chain.map((ref) => `<${ref}@example.test>`);
    return [
      `From: ${from}`,
      `To: ${ADDRESS}`,
      `Subject: ${chain.length ? "Re: " : ""}${TRIP}`,
      `Date: ${date}`,
      `Message-ID: <${id}@example.test>`,
      ...(refs.length ? [`In-Reply-To: ${refs[refs.length - 1]}`, `References: ${refs.join(" ")}`] : []),
      "",
      body,
      "",
    ].join("\r\n");
  }

  async function waitForShape(page: Page, shape: string[]): Promise<void> {
    try {
      await page.waitForFunction(
        (want) =>
          JSON.stringify(
            [...document.querySelectorAll("[data-thread-card]")].map((card) =>
              card.tagName === "BUTTON" ? "collapsed" : "open",
            ),
          ) === JSON.stringify(want),
        { timeout: 10_000 },
        shape,
      );
    } catch (error) {
      await shot(page, "thread-failure");
      throw new Error(`cards are ${JSON.stringify(await cardShape(page))}, not ${JSON.stringify(shape)}`, {
        cause: error,
      });
    }
  }

  const cardShape = (page: Page) =>
    page.$$eval("[data-thread-card]", (cards) =>
      cards.map((card) => `${card.tagName === "BUTTON" ? "collapsed" : "open"}`),
    );

  /** Opens the well named `label`, behind "More actions" when the pane is narrow. */
  async function pressWell(page: Page, label: string): Promise<void> {
    if (!(await page.$(`[role="toolbar"] button[aria-label="${label}"]`)))
      await page.click('[role="toolbar"] button[aria-label="Show more actions"]');
    await page.click(`[role="toolbar"] button[aria-label="${label}"]`);
  }

  it("opens a thread of three with the older two folded to lines and the newest open, read after a second", async () => {
    const { page } = app;
    doveadm("mailbox", "create", "-u", USER, "Projects");
    doveadm("mailbox", "create", "-u", USER, "Staging");
    // The two older messages are read before they reach the inbox, so the
    // client never sees them unread (it watches the inbox as mail arrives).
    const thread = [
      reply(
        "Grace Hopper <grace@example.test>",
        "trip1",
        todaySecondsAfterMidnight(0),
        [],
        "Shall we go on Saturday?",
      ),
      reply(
        "Linus <linus@example.test>",
        "trip2",
        todaySecondsAfterMidnight(20),
        ["trip1"],
        "Saturday works for me.",
      ),
    ];
    // Each arrives a second after the one before, so the server's arrival
    // times (which order a conversation) agree with the replies.
    const nextSecond = () => new Promise((settle) => setTimeout(settle, 1_100));
    for (const message of thread) {
      dovecot.deliver(USER, message, "Staging");
      await nextSecond();
    }
    doveadm("flags", "add", "-u", USER, "\\Seen", "mailbox", "Staging", "all");
    doveadm("move", "-u", USER, "INBOX", "mailbox", "Staging", "all");
    dovecot.deliver(
      USER,
      reply(
        "Grace Hopper <grace@example.test>",
        "trip3",
        todaySecondsAfterMidnight(40),
        ["trip1", "trip2"],
        "Then I will book the train.",
      ),
    );
    // The draft of the step before may still be open over the list.
    if (await page.$('[data-testid="compose-pane"]')) await page.keyboard.press("Escape");
    await page.waitForFunction(() => !document.querySelector('[data-testid="compose-pane"]'), {
      timeout: 10_000,
    });
    // A sync already running (the steps before queued mail) takes the first refresh; ask again until it lands.
    const deadline = Date.now() + 60_000;
    while (!(await page.$(threadRow))) {
      if (Date.now() > deadline) {
        await shot(page, "thread-failure");
        throw new Error(
          `no thread row; the page shows:\n${await rootText(page)}\n${readRuntimeLog(dataRoot)}`,
        );
      }
      await page.click('button[aria-label="Refresh — check for new mail"]');
      await page.waitForSelector(threadRow, { timeout: 5_000 }).catch(() => undefined);
    }
    await page.click(threadRow);
    await page.waitForFunction(() => document.querySelectorAll("[data-thread-card]").length === 3, {
      timeout: 15_000,
    });
    await waitForShape(page, ["collapsed", "collapsed", "open"]);
    await waitForText(page, "3 messages · 1 unread · 3 participants");
    const firstLabel = await page.$eval("[data-thread-card]", (card) => card.getAttribute("aria-label"));
    // Until the body arrives the message has no preview, so the label ends with the time.
    expect(firstLabel).toMatch(/^Grace Hopper, \d{1,2}:00\s?(AM|PM)?$/);
    await waitForServerFlags(flagsOf("trip3"), "\\Seen", true);
    await shot(page, "thread-collapsed");
  });

  it("moves the focus with j and k and opens the focused message with Enter", async () => {
    const { page } = app;
    await page.click("h1");
    await page.keyboard.press("j");
    await page.keyboard.press("j");
    await page.keyboard.press("k");
    await page.keyboard.press("Enter");
    await waitForShape(page, ["open", "collapsed", "open"]);
    expect(await page.$eval("[data-thread-card]", (card) => card.textContent)).toContain(
      "<grace@example.test>",
    );
    // The open cards' bodies arrive a frame at a time after the shape settles.
    await page.waitForFunction(
      () =>
        ![...document.querySelectorAll("[data-thread-card]")].some((card) =>
          card.textContent?.includes("Loading message…"),
        ),
    );
    await shot(page, "thread-expanded");
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);
    await page.waitForFunction(() => window.matchMedia("(prefers-color-scheme: dark)").matches);
    await page.evaluate(
      () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))),
    );
    await shot(page, "thread-expanded-dark");
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "light" }]);
  });

  it("offers the snooze presets and closes the menu on Escape, focus back on its well", async () => {
    const { page } = app;
    await pressWell(page, "Snooze");
    await page.waitForSelector('[role="menu"][aria-label="Snooze"]', { timeout: 5_000 });
    const rows = await page.$$eval('[role="menu"][aria-label="Snooze"] [role="menuitem"]', (items) =>
      items.map((item) => item.getAttribute("aria-label") ?? ""),
    );
    expect(rows.map((row) => row.split("  ·  ")[0])).toEqual([
      "Later today",
      "Tonight",
      "Tomorrow morning",
      "This weekend",
      "Next week",
    ]);
    expect(rows[2]).toMatch(/^Tomorrow morning {2}· {2}\w{3} (8am|08:00)$/);
    await shot(page, "snooze-menu");
    await page.keyboard.press("Escape");
    await page.waitForFunction(() => !document.querySelector('[role="menu"]'), { timeout: 5_000 });
    expect(await focusedName(page)).toBe("Snooze");
  });

  it("shows the raw source as text", async () => {
    const { page } = app;
    await pressWell(page, "Source");
    // Enter made the first message the selected one.
    await page.waitForFunction(
      () => document.querySelector("pre")?.textContent?.toLowerCase().includes("message-id: <trip1@"),
      { timeout: 15_000 },
    );
    expect(await page.$eval("pre", (pre) => pre.textContent)).toContain("Shall we go on Saturday?");
    await shot(page, "view-source");
    await page.keyboard.press("Escape");
    await page.waitForFunction(() => !document.querySelector("pre"), { timeout: 5_000 });
  });

  it("moves the whole thread to another folder on the server", async () => {
    const { page } = app;
    await pressWell(page, "Move");
    await page.waitForSelector('[role="dialog"][aria-label="Move to folder"]', { timeout: 5_000 });
    expect(await page.evaluate(() => document.activeElement?.getAttribute("placeholder"))).toBe(
      "Move to folder…",
    );
    await page.waitForSelector('[role="dialog"] button[aria-label="Projects"]', { timeout: 15_000 });
    await shot(page, "move-picker");
    await page.keyboard.type("zz");
    await waitForText(page, "No folders match");
    await retype(page, "proj");
    await page.click('[role="dialog"] button[aria-label="Projects"]');
    const inProjects = () => doveadm("search", "-u", USER, "mailbox", "Projects", "all");
    const deadline = Date.now() + 15_000;
    while (inProjects().trim().split("\n").filter(Boolean).length < 3) {
      if (Date.now() > deadline) throw new Error(`the thread never reached Projects: ${inProjects()}`);
      await new Promise((settle) => setTimeout(settle, 200));
    }
  });
});
