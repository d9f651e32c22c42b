import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";

import type { Page } from "puppeteer-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { type RunningApp } from "./support/app";
import { launchAppWithKeyring } from "./support/dbusSession";
import { queryMailStore } from "./support/hostCalls";
import { signInWithImap } from "./support/imapSignIn";
import { startMailPeers, stopMailPeers, type MailPeers } from "./support/mailPeers";
import { conditionWaiter, focusedName, screenshots } from "./support/pageActions";
import { readRuntimeLog } from "./support/runtimeLog";

// The top bar and the search screen of a new user's inbox with a few hundred
// messages on a real IMAP server.

const USER = "mira";
const ADDRESS = `${USER}@example.test`;
const FILLER = 240;
const INVOICES = ["Invoice 1001 for March", "Invoice 1002 for April", "Your invoice is ready"];

let peers: MailPeers;
let app: RunningApp;

function rfc822(index: number, subject: string): string {
  const day = String(1 + (index % 28)).padStart(2, "0");
  return [
    `From: Sender ${index % 17} <sender${index % 17}@example.test>`,
    `To: ${ADDRESS}`,
    `Subject: ${subject}`,
    `Date: ${day} Nov 2026 09:${String(index % 60).padStart(2, "0")}:00 +0000`,
    `Message-ID: <m${index}@example.test>`,
    "",
    `Body of message ${index}: weekly notes and plans.`,
    "",
  ].join("\r\n");
}

function seedInbox(port: number): void {
  const subjects = [...Array.from({ length: FILLER }, (_, index) => `Weekly notes ${index}`), ...INVOICES];
  const script = [
    "import imaplib, json, sys",
    "raws = json.load(sys.stdin)",
    `box = imaplib.IMAP4("127.0.0.1", ${port})`,
    `box.login(${JSON.stringify(USER)}, "pass")`,
    "for raw in raws:",
    '    typ, _ = box.append("INBOX", None, None, raw.encode())',
    '    assert typ == "OK", typ',
    "box.logout()",
  ].join("\n");
  execFileSync("python3", ["-c", script], {
    input: JSON.stringify(subjects.map((subject, index) => rfc822(index, subject))),
  });
}

const launch = () => launchAppWithKeyring(peers.display.name, peers.dataRoot, peers.secrets.bus);

beforeAll(async () => {
  peers = await startMailPeers();
  seedInbox(peers.dovecot.port);
  app = await launch();
}, 120_000);

afterAll(() => stopMailPeers({ ...peers, app }));

const { shot, bothThemes } = screenshots("search");
const waitFor = conditionWaiter(
  (page) => shot(page, "failure"),
  () => peers.dataRoot,
);

const waitForText = (page: Page, text: string) =>
  waitFor(page, `"${text}"`, (wanted) => (document.body.textContent ?? "").includes(wanted), text);

const FIELD = 'input[aria-label="Search mail"]';
const RESULTS = '[aria-label="Search results"]';
const ROWS = `${RESULTS} [role="option"]`;
const bodyText = (page: Page) => page.evaluate(() => document.body.textContent ?? "");
const placeholder = (page: Page) => page.$eval(FIELD, (input) => (input as HTMLInputElement).placeholder);
const fieldFocused = (page: Page) =>
  page.evaluate((selector) => document.activeElement === document.querySelector(selector), FIELD);
const selectedRow = (page: Page) =>
  page.evaluate(
    (selector) =>
      [...document.querySelectorAll(selector)].findIndex(
        (row) => row.getAttribute("aria-selected") === "true",
      ),
    ROWS,
  );

async function typeQuery(page: Page, query: string): Promise<void> {
  await page.click(FIELD, { clickCount: 3 });
  await page.keyboard.press("Backspace");
  await page.type(FIELD, query);
}

/** Searches until the index has the word: the first search of a launch starts the index, which fills in the background. */
async function searchUntilFound(page: Page, query: string, count: number): Promise<void> {
  const expected = `${count} results`;
  const forQuery = `for \u201c${query}\u201d`;
  const deadline = Date.now() + 30_000;
  for (;;) {
    await typeQuery(page, query);
    await waitFor(
      page,
      "a settled search",
      () => !(document.body.textContent ?? "").includes("Searching\u2026"),
    );
    const shown = await page.$eval(`${RESULTS} [role="status"]`, (node) => node.textContent ?? "");
    if (shown === `${expected}${forQuery}`) return;
    if (Date.now() > deadline) {
      const stored = await queryMailStore(
        page,
        "SELECT subject, thread_id, received_at FROM emails WHERE subject LIKE '%nvoice%'",
      );
      const indexed = await queryMailStore(
        page,
        "SELECT thread_id, subject FROM thread_search WHERE thread_search MATCH '\"invoice\"*'",
      );
      const all = await queryMailStore(page, "SELECT count(*) AS n FROM emails");
      throw new Error(
        `"${expected}" never showed:\n${await bodyText(page)}\n${JSON.stringify({ stored, indexed, all })}`,
      );
    }
    await new Promise((settle) => setTimeout(settle, 1_000));
  }
}

describe("the top bar and the search screen", () => {
  it("greets the first account, shows it syncing and lists the inbox after a restart", async () => {
    const { page } = app;
    await signInWithImap(page, { address: ADDRESS, user: USER, password: "pass", port: peers.dovecot.port });
    await page.waitForSelector('[data-testid="inbox-shell"]', { timeout: 30_000 });
    await waitForText(page, "That\u2019s one.");
    expect(await bodyText(page)).toContain("Corvanta works best with every inbox you own in one place.");
    await bothThemes(page, "first-account-prompt");
    await page.click("::-p-text(Not now)");
    await waitFor(
      page,
      "the prompt closing",
      () => !(document.body.textContent ?? "").includes("That\u2019s one."),
    );
    // The first session lists nothing until the next start.
    await app.stop();
    app = await launch();
    await app.page.waitForSelector('[data-testid="inbox-shell"]', { timeout: 30_000 });
    await waitFor(app.page, "the sync indicator", () =>
      [...document.querySelectorAll('header [role="status"]')].some(
        (node) => node.textContent === "Syncing\u2026",
      ),
    );
    await shot(app.page, "syncing");
    await waitForText(app.page, "Weekly notes");
    expect(await bodyText(app.page)).not.toContain("That\u2019s one.");
  });

  it("focuses the field by Ctrl+F and /, with the account's placeholder and the empty panel", async () => {
    const { page } = app;
    expect(await placeholder(page)).toBe("Search all mail");
    const chip = await page.$eval('kbd[aria-label^="Shortcut"]', (kbd) => kbd.textContent);
    expect(chip).toBe("Ctrl+F");
    await page.click('[aria-label="Message list"]');
    await page.keyboard.down("Control");
    await page.keyboard.press("f");
    await page.keyboard.up("Control");
    expect(await fieldFocused(page)).toBe(true);
    expect(await placeholder(page)).toBe("Search this account");
    await page.waitForSelector('[role="dialog"][aria-label="Search suggestions"]');
    const panel = await page.$eval('[aria-label="Search suggestions"]', (node) => node.textContent ?? "");
    for (const text of ["Unread", "Starred", "Attachments", "This week", "From me", "\u25b8 Operators"])
      expect(panel).toContain(text);
    await page.click("::-p-text(\u25b8 Operators)");
    await waitForText(page, "Match phrase verbatim");
    await bothThemes(page, "empty-panel");
    await page.keyboard.press("Escape");
    expect(await fieldFocused(page)).toBe(false);
    await page.click('[aria-label="Message list"]');
    await page.keyboard.press("/");
    expect(await fieldFocused(page)).toBe(true);
    await page.keyboard.press("Escape");
  });

  it("searches as one types, opens a result and moves through them by keyboard", async () => {
    const { page } = app;
    await searchUntilFound(page, "invoice", INVOICES.length);
    await page.waitForSelector(ROWS);
    await bothThemes(page, "results");
    await page.click(ROWS);
    await waitFor(
      page,
      "the reading pane showing the result",
      () =>
        document.querySelector('[aria-label="Reading pane"], main')?.textContent?.includes("Invoice") ??
        false,
    );
    const first = await selectedRow(page);
    expect(first).toBe(0);
    await page.keyboard.press("ArrowDown");
    await waitFor(
      page,
      "the selection moving down",
      (selector) => {
        const rows = [...document.querySelectorAll(selector)];
        return rows[1]?.getAttribute("aria-selected") === "true";
      },
      ROWS,
    );
    await page.keyboard.press("ArrowUp");
    await waitFor(
      page,
      "the selection moving up",
      (selector) => {
        const rows = [...document.querySelectorAll(selector)];
        return rows[0]?.getAttribute("aria-selected") === "true";
      },
      ROWS,
    );
    expect(await page.$$eval(ROWS, (rows) => rows.length)).toBe(INVOICES.length);
  });

  it("says when nothing matches, and Escape clears the query and then leaves the field", async () => {
    const { page } = app;
    await typeQuery(page, "zebracorn");
    await waitForText(page, "No matches");
    const text = await bodyText(page);
    expect(text).toContain("Nothing in your local cache matches \u201czebracorn\u201d.");
    expect(text).toContain("No results");
    await bothThemes(page, "no-matches");
    expect(await fieldFocused(page)).toBe(true);
    await page.keyboard.press("Escape");
    expect(await page.$eval(FIELD, (input) => (input as HTMLInputElement).value)).toBe("");
    expect(await fieldFocused(page)).toBe(false);
    await waitFor(
      page,
      "the message list back",
      () => document.querySelector('[aria-label="Search results"]') === null,
    );
    await page.click(FIELD);
    await page.keyboard.press("Escape");
    expect(await fieldFocused(page)).toBe(false);
    // The recent search is offered the next time.
    await page.click(FIELD);
    await waitForText(page, "Recent searches");
    await page.keyboard.press("Escape");
  });

  it("opens compose, hides the sidebar and shows the signed-out account menu", async () => {
    const { page } = app;
    await page.click('button[aria-label="Compose New Email"]');
    await page.waitForSelector('[aria-label="Compose"]', { timeout: 15_000 });
    await shot(page, "compose-open");
    await page.click('button[aria-label="Hide sidebar"]');
    await page.waitForSelector('button[aria-label="Show sidebar"]');
    await shot(page, "sidebar-hidden");
    await page.click('button[aria-label="Show sidebar"]');
    await page.focus('button[aria-label="Account menu"]');
    await page.keyboard.press("Enter");
    await page.waitForSelector("[data-context-menu]");
    const menu = await page.$eval("[data-context-menu]", (node) => node.textContent ?? "");
    for (const line of [
      "Not signed in to Corvanta",
      "Sign in or create account\u2026",
      "Settings\u2026",
      "Add Account\u2026",
    ])
      expect(menu).toContain(line);
    const [button, opened] = await Promise.all([
      page.$eval('button[aria-label="Account menu"]', (node) => node.getBoundingClientRect().bottom),
      page.$eval("[data-context-menu]", (node) => node.getBoundingClientRect().top),
    ]);
    expect(opened).toBeGreaterThanOrEqual(button);
    expect(await focusedName(page)).not.toBe("Account menu");
    await bothThemes(page, "account-menu");
    await page.keyboard.press("Escape");
  });

  it("keeps the sign-up pill dismissed across a restart", async () => {
    const { page } = app;
    await page.waitForSelector('button[aria-label="Sync across devices — sign up free"]');
    await bothThemes(page, "upsell");
    await page.click('[aria-label="Dismiss"]');
    await waitFor(page, "the pill going", () => !(document.body.textContent ?? "").includes("Sign up free"));
    await app.stop();
    app = await launch();
    await app.page.waitForSelector('[data-testid="inbox-shell"]', { timeout: 30_000 });
    await waitForText(app.page, "Weekly notes");
    expect(await bodyText(app.page)).not.toContain("Sign up free");
  });

  it("shows the offline banner only once the network has been gone for five seconds", async () => {
    const { page } = app;
    await page.setOfflineMode(true);
    await new Promise((settle) => setTimeout(settle, 3_000));
    expect(await bodyText(page)).not.toContain("No network connection");
    await waitForText(page, "No network connection");
    expect(await bodyText(page)).toContain("Changes will sync when you reconnect.");
    await bothThemes(page, "offline");
    await page.setOfflineMode(false);
    await waitFor(
      page,
      "the banner going",
      () => !(document.body.textContent ?? "").includes("No network connection"),
    );
  });
});

describe("the reconnect banner", () => {
  it("asks to reconnect once the server turns the stored password down, and Dismiss hides it", async () => {
    const { page } = app;
    const config = readFileSync(peers.dovecot.config, "utf8");
    writeFileSync(peers.dovecot.config, config.replace("password=pass", "password=changed"));
    execFileSync("doveadm", ["-c", peers.dovecot.config, "reload"]);
    // Open connections keep their login; kicking them makes the next one log in again.
    try {
      execFileSync("doveadm", ["-c", peers.dovecot.config, "kick", USER], { stdio: "ignore" });
    } catch {
      // Nobody was connected.
    }
    const banner = `Reconnect ${ADDRESS} to continue syncing.`;
    const deadline = Date.now() + 90_000;
    while (!(await bodyText(page)).includes(banner)) {
      if (Date.now() > deadline) throw new Error(`no reconnect banner:\n${readRuntimeLog(peers.dataRoot)}`);
      await page.click('[aria-label="Refresh"], [aria-label^="Refresh"]').catch(() => undefined);
      await new Promise((settle) => setTimeout(settle, 3_000));
    }
    await page.waitForSelector('[role="region"][aria-label="Reconnect account"] button');
    await bothThemes(page, "reconnect-banner");
    await page.click('[aria-label="Reconnect account"] [aria-label="Dismiss"]');
    await waitFor(
      page,
      "the banner going",
      (text) => !(document.body.textContent ?? "").includes(text),
      banner,
    );
  });
});
