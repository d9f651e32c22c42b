import { execFileSync } from "node:child_process";
import { join } from "node:path";

import type { ElementHandle, Page } from "puppeteer-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { type DovecotPeer, type TestPki } from "../desktop-shared/src/testing/loopbackPeers";
import { artifactsDir, type RunningApp } from "./support/app";
import {
  callHost as call,
  mailStorePath as storePath,
  queryMailStore as storeQuery,
} from "./support/hostCalls";
import { tabTo, textWaiter } from "./support/pageActions";
import { startMailPeers, stopMailPeers } from "./support/mailPeers";
import { launchAppWithKeyring } from "./support/dbusSession";
import { type SecretServiceSession } from "./support/secretService";
import { type Display } from "./support/xvfb";

// Two mail accounts on one Dovecot: the sidebar, its menus and drags, keyboard
// triage and the command palette, each checked on the server.

const ADA = "ada";
const BOB = "bob";
const address = (user: string) => `${user}@example.test`;
/** New accounts are named after their domain; the row adds the address. */
const rowName = (user: string, name = "Example") => `${name} (${address(user)})`;
const BOB_RENAMED = "Robert's very long account name for the quarterly reports";

let display: Display;
let dataRoot: string;
let secrets: SecretServiceSession;
let pki: TestPki;
let dovecot: DovecotPeer;
let app: RunningApp;

const launch = (): Promise<RunningApp> => launchAppWithKeyring(display.name, dataRoot, secrets.bus);

function message(user: string, subject: string, id: string): string {
  return [
    "From: Grace Hopper <grace@example.test>",
    `To: ${address(user)}`,
    `Subject: ${subject}`,
    "Date: Tue, 15 Dec 2026 09:00:00 +0000",
    `Message-ID: <${id}@example.test>`,
    "",
    "Body.",
    "",
  ].join("\r\n");
}

const doveadm = (...args: string[]) =>
  execFileSync("doveadm", ["-c", dovecot.config, ...args], { encoding: "utf8" });

/** The subjects stored in one of the user's server folders. */
const serverSubjects = (user: string, mailbox: string) =>
  doveadm("fetch", "-u", user, "hdr.subject", "mailbox", mailbox, "all")
    .split("\n")
    .filter((line) => line.startsWith("hdr.subject:"))
    .map((line) => line.slice("hdr.subject:".length).trim());

const serverFlags = (user: string, mailbox: string, subject: string) =>
  doveadm("fetch", "-u", user, "flags hdr.subject", "mailbox", mailbox, "all")
    .split("\f")
    .find((entry) => entry.includes(subject)) ?? "";

async function eventually(what: string, check: () => boolean | Promise<boolean>, timeout = 20_000) {
  const deadline = Date.now() + timeout;
  while (!(await check())) {
    if (Date.now() > deadline) throw new Error(`${what} never happened`);
    await new Promise((settle) => setTimeout(settle, 200));
  }
}

beforeAll(async () => {
  ({ display, secrets, pki, dovecot, dataRoot } = await startMailPeers());
  for (const folder of ["Drafts", "Archive", "Trash", "Projects", "Clients"])
    doveadm("mailbox", "create", "-u", ADA, folder);
  dovecot.deliver(ADA, message(ADA, "Alpha", "alpha"));
  dovecot.deliver(ADA, message(ADA, "Beta", "beta"));
  dovecot.deliver(ADA, message(ADA, "Gamma", "gamma"));
  dovecot.deliver(ADA, message(ADA, "Old news", "old"), "Trash");
  for (const folder of ["Archive", "Trash", "Receipts"]) doveadm("mailbox", "create", "-u", BOB, folder);
  dovecot.deliver(BOB, message(BOB, "For Bob", "bob1"));
  app = await launch();
}, 120_000);

afterAll(() => stopMailPeers({ app, dovecot, secrets, display, pki, dataRoot }));

const shot = (page: Page, name: string) =>
  page.screenshot({ path: join(artifactsDir, `sidebar-${name}.png`) });
const sidebarShot = async (page: Page, name: string) => {
  const sidebar = await page.$('aside[aria-label="Sidebar"]');
  await (sidebar ?? page).screenshot({ path: join(artifactsDir, `sidebar-${name}.png`) });
};

async function darkToo(page: Page, name: string, sidebarOnly = false) {
  const take = sidebarOnly ? sidebarShot : shot;
  await take(page, name);
  await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);
  await take(page, `${name}-dark`);
  await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "light" }]);
}

const waitForText = textWaiter(
  (page) => shot(page, "failure"),
  () => dataRoot,
);

async function chord(page: Page, key: string, ...modifiers: ("Control" | "Shift")[]) {
  for (const modifier of modifiers) await page.keyboard.down(modifier);
  await page.keyboard.press(key as never);
  for (const modifier of [...modifiers].reverse()) await page.keyboard.up(modifier);
}

/** The IMAP form of onboarding, filled in by keyboard as a new user does. */
async function connectFirstAccount(page: Page, user: string) {
  await page.waitForSelector('button[aria-label="Sign in with IMAP"]', { timeout: 30_000 });
  await page.click('button[aria-label="Sign in with IMAP"]');
  await page.click("::-p-text(Connect anyway)");
  await waitForText(page, "Connect IMAP Account");
  await page.keyboard.type(address(user));
  await tabTo(page, "Username");
  await page.keyboard.type(user);
  await tabTo(page, "Password");
  await page.keyboard.type("pass");
  await tabTo(page, "IMAP Server");
  await page.keyboard.type("127.0.0.1");
  await tabTo(page, "TLS");
  await page.keyboard.press("Space");
  await page.focus('input[aria-label="IMAP Port"]');
  await chord(page, "a", "Control");
  await page.keyboard.press("Backspace");
  await page.keyboard.type(String(dovecot.port));
  await tabTo(page, "SMTP Server");
  await page.keyboard.type("127.0.0.1");
  await page.keyboard.press("Enter");
  await page.waitForSelector('[data-testid="inbox-shell"]', { timeout: 30_000 });
}

/**
 * Stores a second account on this device as the first one was stored, for
 * another user of the same server. The inbox has no add-account entry yet,
 * so the second account is written where the first add wrote its own, and
 * the next launch loads both.
 */
async function storeSecondAccount(page: Page, fromUser: string, toUser: string): Promise<string> {
  const [row] = await storeQuery<Record<string, unknown>>(page, "SELECT * FROM accounts");
  if (!row) throw new Error("no first account stored");
  const firstId = String(row.id);
  const secondId = `${firstId}-second`;
  const swap = (value: unknown) =>
    typeof value === "string"
      ? value
          .split(firstId)
          .join(secondId)
          .split(address(fromUser))
          .join(address(toUser))
          .split(`"${fromUser}"`)
          .join(`"${toUser}"`)
      : value;
  const columns = Object.keys(row);
  await call(page, "db_exec", {
    path: await storePath(page),
    sql: `INSERT INTO accounts (${columns.join(", ")}) VALUES (${columns.map(() => "?").join(", ")})`,
    params: columns.map((column) => swap(row[column])),
  });
  const bagKey = "corvanta:vault-bag-v1";
  const bag = JSON.parse(
    (await call<string | null>(page, "keychain_get", { account: bagKey })) ?? "{}",
  ) as Record<string, string>;
  for (const [key, value] of Object.entries(bag))
    if (key.startsWith(`${firstId}:`)) bag[key.replace(firstId, secondId)] = String(swap(value));
  await call(page, "keychain_set", { account: bagKey, secret: JSON.stringify(bag) });
  return secondId;
}

const sidebar = 'aside[aria-label="Sidebar"]';
const accountRow = (name: string) =>
  `${sidebar} [aria-label="Accounts"] [role="button"][aria-label="${name}"]`;
const treeItem = (account: string, name: string) =>
  `${sidebar} [role="group"][aria-label="Folders of ${account}"] [role="treeitem"][aria-label="${name}"]`;

const accountOrder = (page: Page) =>
  page.$$eval(`${sidebar} [aria-label="Accounts"] [role="button"]`, (rows) =>
    rows.map((row) => row.getAttribute("aria-label")),
  );

const treeNames = (page: Page, account: string) =>
  page.$$eval(`${sidebar} [role="group"][aria-label="Folders of ${account}"] [role="treeitem"]`, (rows) =>
    rows.map((row) => row.getAttribute("aria-label")),
  );

/** The open menu's entries: label, shortcut, and "(off)" for a disabled one. */
const menuEntries = (page: Page) =>
  page.$$eval('[role="menu"] [role^="menuitem"], [role="menu"] [role="separator"]', (nodes) =>
    nodes.map((node) => {
      if (node.getAttribute("role") === "separator") return "—";
      const shortcut = node.getAttribute("aria-keyshortcuts");
      const off = (node as HTMLButtonElement).disabled ? " (off)" : "";
      return `${node.getAttribute("aria-label")}${shortcut ? ` [${shortcut}]` : ""}${off}`;
    }),
  );

async function rightClick(page: Page, selector: string) {
  const element = (await page.waitForSelector(selector, { timeout: 15_000 })) as ElementHandle<Element>;
  await element.hover();
  await element.click({ button: "right" });
  await page.waitForSelector('[role="menu"]', { timeout: 10_000 });
}

async function closeMenu(page: Page) {
  await page.keyboard.press("Escape");
  await page.waitForFunction(() => document.querySelector('[role="menu"]') === null);
}

const messageRow = (subject: string) =>
  `::-p-xpath(//*[@role="listbox"][@aria-label="Messages"]//*[@role="option"][contains(@aria-label, "subject ${subject},")])`;

/**
 * Clicks the row until it is the selected one: a folder's rows can still
 * arrive and move under the pointer right after the folder opens.
 */
async function selectMessage(page: Page, subject: string) {
  const selected = (s: string) =>
    [...document.querySelectorAll('[role="option"][aria-selected="true"]')].some((o) =>
      (o.getAttribute("aria-label") ?? "").includes(`subject ${s},`),
    );
  for (let attempt = 1; ; attempt += 1) {
    const row = await page.waitForSelector(messageRow(subject), { timeout: 20_000 });
    await row?.click();
    try {
      await page.waitForFunction(selected, { timeout: 5_000 }, subject);
      return;
    } catch (error) {
      if (attempt === 4) throw error;
    }
  }
}

const toastTexts = (page: Page) =>
  page.$$eval('[role="status"], [role="alert"]', (nodes) =>
    nodes.map((node) => (node as HTMLElement).innerText).filter((text) => text.trim() !== ""),
  );

/** Drags `from` onto `to` with the mouse; `beforeDrop` looks at the page while the button is still held. */
async function dragBetween(
  page: Page,
  from: string,
  to: string,
  offsetY = 0,
  beforeDrop: () => Promise<void> = async () => undefined,
) {
  const source = await page.waitForSelector(from);
  const target = await page.waitForSelector(to);
  const a = await source?.boundingBox();
  const b = await target?.boundingBox();
  if (!a || !b) throw new Error("nothing to drag");
  await page.mouse.move(a.x + a.width / 2, a.y + a.height / 2);
  await page.mouse.down();
  const steps = 12;
  for (let step = 1; step <= steps; step++) {
    const x = a.x + a.width / 2 + ((b.x + b.width / 2 - (a.x + a.width / 2)) * step) / steps;
    const y = a.y + a.height / 2 + ((b.y + offsetY + b.height / 2 - (a.y + a.height / 2)) * step) / steps;
    await page.mouse.move(x, y);
  }
  try {
    await beforeDrop();
  } finally {
    await page.mouse.up();
  }
}

describe("two accounts in the sidebar", () => {
  it("adds the first account through onboarding and shows one account without a unified row", async () => {
    await connectFirstAccount(app.page, ADA);
    await app.page.waitForSelector(accountRow(rowName(ADA)), { timeout: 30_000 });
    expect(await accountOrder(app.page)).toEqual([rowName(ADA)]);
    expect(await app.page.$('[aria-label="Unified Inbox options"]')).toBeNull();
    await darkToo(app.page, "one-account", true);
  });

  it("loads both accounts after a restart, with the unified inbox's summed unread", async () => {
    await storeSecondAccount(app.page, ADA, BOB);
    await app.stop();
    app = await launch();
    const { page } = app;
    await page.waitForSelector(accountRow("Unified Inbox"), { timeout: 30_000 });
    expect(await accountOrder(page)).toEqual([rowName(ADA), rowName(BOB), "Unified Inbox"]);
    await eventually("the unified count", async () =>
      (await page.$eval(accountRow("Unified Inbox"), (row) => (row as HTMLElement).innerText)).includes("4"),
    );
    await darkToo(page, "two-accounts", true);
  });

  it("shows one account's folders in the fixed order when its inbox is chosen", async () => {
    const { page } = app;
    await page.click(accountRow(rowName(ADA)));
    await page.waitForSelector(treeItem(address(ADA), "Projects"), { timeout: 20_000 });
    expect(await treeNames(page, address(ADA))).toEqual([
      "INBOX",
      "Drafts",
      "Archive",
      "Trash",
      "Clients",
      "Projects",
    ]);
    await page.click(accountRow("Unified Inbox"));
    await page.waitForSelector(treeItem(address(BOB), "Receipts"));
    await darkToo(page, "unified-trees", true);
  });

  it("gives each right-click target its menu, worked by keyboard", async () => {
    const { page } = app;
    await rightClick(page, treeItem(address(ADA), "Projects"));
    expect(await menuEntries(page)).toEqual(["New Folder…", "Rename…", "Move Into… [›]", "Delete Folder"]);
    await shot(page, "menu-folder");
    await closeMenu(page);
    await rightClick(page, treeItem(address(ADA), "INBOX"));
    expect(await menuEntries(page)).toEqual(["New Folder…"]);
    await closeMenu(page);
    await rightClick(page, accountRow(rowName(BOB)));
    expect(await menuEntries(page)).toEqual(["Rename…", "Account settings…", "—", "Remove account"]);
    await shot(page, "menu-account");
    await closeMenu(page);

    await page.hover(accountRow("Unified Inbox"));
    await page.click('[aria-label="Unified Inbox options"]');
    await page.waitForSelector('[role="menu"]');
    expect(await menuEntries(page)).toEqual(["Example", "Example", "—", "Rename…"]);
    await shot(page, "menu-unified");
    const focused = () => page.evaluate(() => document.activeElement?.getAttribute("aria-label"));
    expect(await focused()).toBe("Example");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("ArrowDown");
    expect(await focused()).toBe("Rename…");
    await page.keyboard.press("Enter");
    await page.waitForSelector('[role="dialog"][aria-label="Rename Unified Inbox"]');
    await page.keyboard.type("Everything");
    await page.keyboard.press("Enter");
    await page.waitForSelector(accountRow("Everything"));
    await rightClick(page, accountRow("Everything"));
    expect(await menuEntries(page)).toEqual(["Example", "Example", "—", "Rename…", "—", "Reset to default"]);
    await page.click('[role="menu"] [aria-label="Reset to default"]');
    await page.waitForSelector(accountRow("Unified Inbox"));
  });

  it("renames an account through its prompt, and long names stay on one line", async () => {
    const { page } = app;
    await rightClick(page, accountRow(rowName(BOB)));
    await page.click('[role="menu"] [aria-label="Rename…"]');
    await page.waitForSelector('[role="dialog"][aria-label="Rename Account"]');
    expect(
      await page.$eval('[role="dialog"][aria-label="Rename Account"]', (d) => (d as HTMLElement).innerText),
    ).toContain(`New account name for ${address(BOB)}`);
    await chord(page, "a", "Control");
    await page.keyboard.type(BOB_RENAMED);
    await page.keyboard.press("Enter");
    await page.waitForSelector(accountRow(rowName(BOB, BOB_RENAMED)), {
      timeout: 15_000,
    });
    await darkToo(page, "long-names", true);
  });

  it("shows the message menu with printed chords", async () => {
    const { page } = app;
    await page.click(accountRow(rowName(ADA)));
    await selectMessage(page, "Alpha");
    await rightClick(page, messageRow("Alpha"));
    const entries = await menuEntries(page);
    expect(entries.slice(0, 3)).toEqual([
      "Reply [Ctrl+R]",
      "Reply all [Ctrl+Shift+R]",
      "Forward [Ctrl+Shift+F]",
    ]);
    expect(entries).toEqual(
      expect.arrayContaining([
        "Archive [E]",
        "Move to trash [⌫]",
        "Snooze… [›]",
        "Move to… [›]",
        "Mark as spam",
        "Star",
      ]),
    );
    await shot(page, "menu-message");
    await closeMenu(page);
  });

  it("triages by keyboard and the server follows", async () => {
    const { page } = app;
    await selectMessage(page, "Alpha");
    await page.keyboard.press("s");
    await eventually("Alpha starred", () => serverFlags(ADA, "INBOX", "Alpha").includes("\\Flagged"));
    const seenBefore = serverFlags(ADA, "INBOX", "Alpha").includes("\\Seen");
    await page.keyboard.press("m");
    await eventually(
      "Alpha's read state flipped",
      () => serverFlags(ADA, "INBOX", "Alpha").includes("\\Seen") !== seenBefore,
    );
    await page.keyboard.press("e");
    await eventually("Alpha archived", () => serverSubjects(ADA, "Archive").includes("Alpha"));
    await selectMessage(page, "Beta");
    await page.keyboard.press("Backspace");
    await eventually("Beta trashed", () => serverSubjects(ADA, "Trash").includes("Beta"));
    expect(serverSubjects(ADA, "INBOX")).toEqual(["Gamma"]);
  });

  it("keeps one Reply Later toast for five presses, and says when there is no move target", async () => {
    const { page } = app;
    await selectMessage(page, "Gamma");
    // Each press toggles and replaces the one Reply Later toast; the next press waits for it to show.
    const replyLaterToasts = async () =>
      (await toastTexts(page)).filter((text) => text.startsWith("Reply Later")).join(" | ");
    for (let press = 1; press <= 5; press++) {
      await page.keyboard.press("l");
      const expected = press % 2 === 1 ? "Reply Later set" : "Reply Later cleared";
      await eventually(`the toast of press ${press}`, async () => (await replyLaterToasts()) === expected);
    }
    expect(await replyLaterToasts()).toBe("Reply Later set");
    await shot(page, "toast");
    await chord(page, "m", "Control", "Shift");
    await waitForText(page, 'No recent move target. Use "Move to…" once first.');
  });

  it("finds commands in the palette and fires the highlighted one once", async () => {
    const { page } = app;
    const options = () =>
      page.$$eval('[role="dialog"][aria-label="Command palette"] [role="option"]', (rows) =>
        rows.map((row) => ({
          label: row.getAttribute("aria-label"),
          on: row.getAttribute("aria-selected") === "true",
        })),
      );
    await chord(page, "k", "Control");
    await page.waitForSelector('input[aria-label="Command palette search"]');
    await page.waitForFunction(
      () => document.activeElement?.getAttribute("aria-label") === "Command palette search",
    );
    expect(
      await page.$eval(
        'input[aria-label="Command palette search"]',
        (i) => (i as HTMLInputElement).placeholder,
      ),
    ).toBe("Type a command, account, or folder…");
    await page.keyboard.type("rep");
    expect((await options()).slice(0, 2).map((o) => o.label)).toEqual(["Reply", "Reply to all"]);
    await shot(page, "palette");
    await chord(page, "a", "Control");
    await page.keyboard.type("zzzz");
    await waitForText(page, "No matches.");
    await shot(page, "palette-empty");
    await chord(page, "a", "Control");
    await page.keyboard.press("Backspace");
    // The pointer, left where the last click was, would highlight the row under it.
    await page.mouse.move(4, 830);
    await page.keyboard.press("ArrowUp");
    const all = await options();
    expect(all.filter((option) => option.on)).toEqual([{ label: "Compose new mail", on: true }]);
    expect(all.at(-1)?.label).toBe("Compose new mail");
    await page.keyboard.press("Escape");
    await page.waitForFunction(() => document.querySelector('[aria-label="Command palette"]') === null);

    await selectMessage(page, "Gamma");
    await chord(page, "k", "Control");
    await page.waitForSelector('input[aria-label="Command palette search"]');
    // Keys typed before the field has focus would reach the inbox's shortcuts.
    await page.waitForFunction(
      () => document.activeElement?.getAttribute("aria-label") === "Command palette search",
    );
    await page.keyboard.type("Delete");
    expect((await options())[0]).toEqual({ label: "Delete", on: true });
    await page.keyboard.press("Enter");
    await eventually("Gamma trashed", () => serverSubjects(ADA, "Trash").includes("Gamma"));
    expect(serverSubjects(ADA, "Trash").filter((subject) => subject === "Gamma")).toHaveLength(1);
    expect(serverSubjects(ADA, "INBOX")).toEqual([]);
  });

  it("deletes for good in Trash, then empties it after asking", async () => {
    const { page } = app;
    await page.click(treeItem(address(ADA), "Trash"));
    await selectMessage(page, "Beta");
    await page.keyboard.press("Backspace");
    await eventually("Beta gone from the server", () => !serverSubjects(ADA, "Trash").includes("Beta"));
    await eventually("the trash's count stored", async () => {
      const [row] = await storeQuery<{ total_count: number }>(
        page,
        "SELECT total_count FROM mailboxes WHERE name = 'Trash' AND account_id = (SELECT id FROM accounts WHERE email = ?)",
        [address(ADA)],
      );
      return (row?.total_count ?? 0) > 0;
    });
    await rightClick(page, treeItem(address(ADA), "Trash"));
    expect(await menuEntries(page)).toEqual(["New Folder…", "Empty Trash"]);
    await page.click('[role="menu"] [aria-label="Empty Trash"]');
    await waitForText(page, "Empty Trash?");
    expect(serverSubjects(ADA, "Trash").length).toBeGreaterThan(0);
    await shot(page, "empty-trash-confirm");
    await page.click('::-p-xpath(//*[@role="dialog"]//button[normalize-space(.)="Empty Trash"])');
    await eventually("the server's trash emptied", () => serverSubjects(ADA, "Trash").length === 0, 30_000);
  });

  it("moves a folder into another by dragging it, on the server", async () => {
    const { page } = app;
    await dragBetween(page, treeItem(address(ADA), "Projects"), treeItem(address(ADA), "Clients"));
    await eventually("Projects under Clients", () =>
      /Clients[./]Projects/.test(doveadm("mailbox", "list", "-u", ADA)),
    );
  });

  it("stores the order an account row is dragged into", async () => {
    const { page } = app;
    const bob = rowName(BOB, BOB_RENAMED);
    await dragBetween(page, accountRow(bob), accountRow(rowName(ADA)), -12);
    await eventually("the new order shown", async () => (await accountOrder(page))[0] === bob);
    const stored = await page.evaluate(() => localStorage.getItem("corvanta.settings") ?? "");
    const order = (JSON.parse(stored) as { accountOrder?: string[] }).accountOrder ?? [];
    const ids = await storeQuery<{ id: string; email: string }>(page, "SELECT id, email FROM accounts");
    const idOf = (email: string) => ids.find((row) => row.email === email)?.id;
    expect(order).toEqual([idOf(address(BOB)), idOf(address(ADA)), "__unified_inbox__"]);
  });

  it("refuses one account's message dropped on the other's folder, and the server keeps it", async () => {
    const { page } = app;
    await page.click(accountRow("Unified Inbox"));
    const adasClients = treeItem(address(ADA), "Clients");
    await page.waitForSelector(adasClients, { timeout: 20_000 });
    await page.hover(messageRow("For Bob"));
    await dragBetween(page, messageRow("For Bob"), adasClients, 0, async () => {
      await page.waitForSelector(`${adasClients}[aria-invalid="true"]`, { timeout: 5_000 });
      expect(await page.$(`${adasClients}[data-drop-target]`)).toBeNull();
      await darkToo(page, "cross-account-drop-refused");
    });
    await page.waitForFunction(() => document.querySelector('[aria-invalid="true"]') === null, {
      timeout: 5_000,
    });
    // Whatever the client would have done has reached the server by now.
    await new Promise((settle) => setTimeout(settle, 2_000));
    expect(serverSubjects(BOB, "INBOX")).toEqual(["For Bob"]);
    expect(serverSubjects(ADA, "Clients")).toEqual([]);
    expect(await page.$(messageRow("For Bob"))).not.toBeNull();
  });

  it("moves a message dropped on a folder of its own account, on the server", async () => {
    const { page } = app;
    await page.hover(messageRow("For Bob"));
    await dragBetween(page, messageRow("For Bob"), treeItem(address(BOB), "Receipts"));
    await eventually("For Bob in Receipts", () => serverSubjects(BOB, "Receipts").includes("For Bob"));
    expect(serverSubjects(BOB, "INBOX")).toEqual([]);
  });
});
