import { join } from "node:path";

import type { Page } from "puppeteer-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { artifactsDir, type RunningApp } from "./support/app";
import { launchAppWithKeyring } from "./support/dbusSession";
import { queryMailStore } from "./support/hostCalls";
import { fillImapForm, signInWithImap, type ImapSignIn } from "./support/imapSignIn";
import { startMailPeers, stopMailPeers, type MailPeers } from "./support/mailPeers";
import { focusedName, textWaiter } from "./support/pageActions";
import { startStatusNotifierHost, type StatusNotifierHost } from "./support/statusNotifierHost";

// Adding a second account from inside the inbox (the first account's
// invitation, the account menu, the tray), and the tray's Settings, in the
// running application against Dovecot on loopback.

const OVERLAY = '[role="dialog"][aria-label="Add account"]';
const SETTINGS = '[role="dialog"][aria-label="Settings"]';
const ACCOUNT_ROWS = 'aside[aria-label="Sidebar"] [aria-label="Accounts"] [role="button"]';

let peers: MailPeers;
let tray: StatusNotifierHost;
let app: RunningApp;
let mainTray = "";

const first = (port: number): ImapSignIn => ({
  address: "ann@example.test",
  user: "ann",
  password: "pass",
  port,
});
const second = (port: number): ImapSignIn => ({
  address: "bartholomew.longfellow-whitacre@example.test",
  user: "bartholomew.longfellow-whitacre",
  password: "pass",
  port,
});

const shot = (page: Page, name: string) =>
  page.screenshot({ path: join(artifactsDir, `add-account-${name}.png`) });

async function bothThemes(page: Page, name: string): Promise<void> {
  await shot(page, name);
  await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);
  await new Promise((settle) => setTimeout(settle, 300));
  await shot(page, `${name}-dark`);
  await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "light" }]);
}

const waitForText = textWaiter(
  (page) => shot(page, "failure"),
  () => peers.dataRoot,
);

const gone = (page: Page, selector: string) =>
  page.waitForFunction((s) => document.querySelector(s) === null, { timeout: 15_000 }, selector);

/** From the overlay's picker to its IMAP form; a signed-out user is asked first whether to go on without an account. */
async function openImapForm(page: Page): Promise<void> {
  await page.click(`${OVERLAY} button[aria-label="Sign in with IMAP"]`);
  const next = await page.waitForFunction(
    (scope) => {
      const overlay = document.querySelector(scope);
      if (overlay?.querySelector('input[aria-label="Email"]')) return "form";
      const nudge = [...document.querySelectorAll("button")].find((b) => b.textContent === "Connect anyway");
      return nudge ? "nudge" : false;
    },
    { timeout: 15_000 },
    OVERLAY,
  );
  if ((await next.jsonValue()) === "nudge") await page.click("::-p-text(Connect anyway)");
  await page.waitForSelector(`${OVERLAY} input[aria-label="Email"]`, { timeout: 15_000 });
}

async function waitForTrayItem(): Promise<string> {
  const deadline = Date.now() + 20_000;
  for (;;) {
    const items = await tray.items();
    const main = items.find((item) => item.tooltip !== "Corvanta Calendar");
    if (main && items.length === 2) return main.item;
    if (Date.now() > deadline) throw new Error(`no tray items: ${JSON.stringify(items)}\n${app.log()}`);
    await new Promise((settle) => setTimeout(settle, 200));
  }
}

beforeAll(async () => {
  peers = await startMailPeers();
  // The tray panel owns the watcher before the application looks for one.
  tray = await startStatusNotifierHost(peers.secrets.bus.address);
  app = await launchAppWithKeyring(peers.display.name, peers.dataRoot, peers.secrets.bus);
  await signInWithImap(app.page, first(peers.dovecot.port));
  await app.page.waitForSelector('[data-testid="inbox-shell"]', { timeout: 30_000 });
  mainTray = await waitForTrayItem();
}, 180_000);

afterAll(async () => {
  await tray?.stop();
  await stopMailPeers({ ...peers, app });
});

describe("adding another account from the inbox", () => {
  it("opens from the first account's invitation, refuses a wrong password, and adds the account", async () => {
    const { page } = app;
    await page.waitForSelector('[role="dialog"][aria-label="That’s one."]', { timeout: 30_000 });
    await page.click('[role="dialog"][aria-label="That’s one."] ::-p-text(Add another account)');
    await page.waitForSelector(OVERLAY);
    expect(await page.$eval(`${OVERLAY} h1`, (h) => h.textContent)).toBe("Add account");
    await waitForText(page, "Pick a provider to connect.");
    // The title bar's sidebar and compose controls belong to the inbox the overlay covers.
    expect(await page.$('button[aria-label="Compose New Email"]')).toBeNull();
    await bothThemes(page, "picker");

    await openImapForm(page);
    await bothThemes(page, "imap-form");
    const account = second(peers.dovecot.port);
    await fillImapForm(page, { ...account, password: "wrong" });
    await page.waitForSelector(`${OVERLAY} [role="alert"]`, { timeout: 30_000 });
    await bothThemes(page, "wrong-password");
    expect(await queryMailStore(page, "SELECT email FROM accounts ORDER BY email")).toEqual([
      { email: "ann@example.test" },
    ]);

    // The user corrects the password and submits again.
    await page.click(`${OVERLAY} input[aria-label="Password"]`, { clickCount: 3 });
    await page.keyboard.press("Backspace");
    await page.keyboard.type(account.password);
    await page.keyboard.press("Enter");
    await gone(page, OVERLAY);
    await page.waitForSelector('button[aria-label="Compose New Email"]');
    const accountRows = () =>
      page.$$eval(ACCOUNT_ROWS, (nodes) => nodes.map((n) => n.getAttribute("aria-label") ?? ""));
    try {
      await page.waitForFunction(
        (rows, address) =>
          [...document.querySelectorAll(rows)].some((row) =>
            row.getAttribute("aria-label")?.includes(address),
          ),
        { timeout: 30_000 },
        ACCOUNT_ROWS,
        account.address,
      );
    } catch (error) {
      await shot(page, "failure");
      throw new Error(`the sidebar never listed ${account.address}: ${JSON.stringify(await accountRows())}`, {
        cause: error,
      });
    }
    expect((await accountRows()).filter((label) => label.includes("@"))).toEqual([
      "Example (ann@example.test)",
      expect.stringContaining(`(${account.address})`),
    ]);
    expect(await queryMailStore(page, "SELECT email FROM accounts ORDER BY email")).toEqual([
      { email: "ann@example.test" },
      { email: account.address },
    ]);
    await bothThemes(page, "added");
  });

  it("opens from the account menu by keyboard, and Escape closes it", async () => {
    const { page } = app;
    await page.focus('button[aria-label="Account menu"]');
    await page.keyboard.press("Enter");
    await page.waitForSelector('[role="menu"]');
    for (let press = 0; press < 10 && (await focusedName(page)) !== "Add Account…"; press++)
      await page.keyboard.press("ArrowDown");
    expect(await focusedName(page)).toBe("Add Account…");
    await page.keyboard.press("Enter");
    await page.waitForSelector(OVERLAY);
    expect(
      await page.evaluate((s) => document.querySelector(s)?.contains(document.activeElement), OVERLAY),
    ).toBe(true);
    await page.keyboard.press("Escape");
    await gone(page, OVERLAY);
  });
});

describe("the tray menu", () => {
  it("opens the add-account overlay, and Settings opens the settings window on General", async () => {
    const { page } = app;
    await tray.click(mainTray, "Add Account");
    await page.waitForSelector(OVERLAY, { timeout: 15_000 });
    await page.keyboard.press("Escape");
    await gone(page, OVERLAY);

    await tray.click(mainTray, "Settings");
    await page.waitForSelector(SETTINGS, { timeout: 15_000 });
    expect(await page.$eval(`${SETTINGS} h2`, (h) => h.textContent)).toBe("General");
    await bothThemes(page, "tray-settings");
    await page.keyboard.press("Escape");
    await gone(page, SETTINGS);
  });
});
