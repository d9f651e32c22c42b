import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import type { ElementHandle, Frame, Page } from "puppeteer-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { artifactsDir, runToExit, type RunningApp } from "./support/app";
import { launchAppWithKeyring } from "./support/dbusSession";
import { signInWithImap } from "./support/imapSignIn";
import { startMailPeers, stopMailPeers, type MailPeersWithSmtp } from "./support/mailPeers";
import { readMessage } from "./support/mimeParts";
import { retype, textWaiter } from "./support/pageActions";
import { usePlainSmtp } from "./support/smtpSettings";

// The settings window and the account settings dialog in the running
// application, with an IMAP account on Dovecot and an SMTP server on loopback.

const USER = "lin";
const ADDRESS = `${USER}@example.test`;
const PASSWORD = "pass";
const SUBJECT = "Quarterly figures";

let peers: MailPeersWithSmtp;
let app: RunningApp;

const launch = (): Promise<RunningApp> =>
  launchAppWithKeyring(peers.display.name, peers.dataRoot, peers.secrets.bus);
const shot = (page: Page, name: string) =>
  page.screenshot({ path: join(artifactsDir, `settings-${name}.png`) });
const settingsCard = '[role="dialog"][aria-label="Settings"]';
const named = (name: string) => `[aria-label="${name}"]`;

const waitForText = textWaiter(
  (page) => shot(page, "failure"),
  () => peers.dataRoot,
);

async function openSettings(page: Page): Promise<void> {
  await page.click('[role="navigation"][aria-label="Primary"] button[aria-label="Settings"]');
  await page.waitForSelector(settingsCard, { timeout: 10_000 });
}

async function section(page: Page, label: string): Promise<void> {
  await page.click(
    `::-p-xpath(//nav[@aria-label="Settings sections"]//button[normalize-space(.)="${label}"])`,
  );
  await page.waitForFunction(
    (l) => document.querySelector('[role="dialog"][aria-label="Settings"] h2')?.textContent === l,
    {},
    label === "Problem Report" ? label : label,
  );
}

const closed = (page: Page) =>
  page.waitForFunction((s) => document.querySelector(s) === null, { timeout: 10_000 }, settingsCard);
const bodyColor = (page: Page) => page.evaluate(() => getComputedStyle(document.body).backgroundColor);
const checked = (page: Page, name: string) =>
  page.$eval(named(name), (element) => element.getAttribute("aria-checked"));

async function retypeIn(page: Page, selector: string, text: string): Promise<void> {
  await page.focus(selector);
  await retype(page, text);
}

beforeAll(async () => {
  peers = await startMailPeers({ smtpPassword: PASSWORD });
  execFileSync("doveadm", ["-c", peers.dovecot.config, "save", "-u", USER, "-m", "INBOX"], {
    input: [
      "From: Sam Lee <sam@example.test>",
      `To: ${ADDRESS}`,
      `Subject: ${SUBJECT}`,
      "Message-ID: <read-later@example.test>",
      "",
      "Read me slowly.",
      "",
    ].join("\r\n"),
  });
  app = await launch();
  await signInWithImap(app.page, {
    address: ADDRESS,
    user: USER,
    password: PASSWORD,
    port: peers.dovecot.port,
  });
  await app.page.waitForSelector('[data-testid="inbox-shell"]', { timeout: 30_000 });
  await usePlainSmtp(app.page, peers.smtp.ports.plain);
  await app.stop();
  app = await launch();
  await app.page.waitForSelector('[data-testid="inbox-shell"]', { timeout: 30_000 });
}, 180_000);

afterAll(() => stopMailPeers({ ...peers, app }));

describe("the settings window", () => {
  it("opens on General from the sidebar, keeps Tab inside, and closes on Escape and the dimmed area", async () => {
    const { page } = app;
    await openSettings(page);
    expect(await page.$eval(`${settingsCard} h2`, (h) => h.textContent)).toBe("General");
    for (let press = 0; press < 60; press++) {
      await page.keyboard.press("Tab");
      const inside = await page.evaluate(
        (s) => document.querySelector(s)?.contains(document.activeElement),
        settingsCard,
      );
      expect(inside).toBe(true);
    }
    await page.keyboard.press("Escape");
    await closed(page);
    await openSettings(page);
    await page.mouse.click(8, 300);
    await closed(page);
  });

  it("paints Midnight at once, and the 12-hour clock reaches the snooze times", async () => {
    const { page } = app;
    await openSettings(page);
    await section(page, "Appearance");
    await page.click(named("Midnight"));
    await page.waitForFunction(() => getComputedStyle(document.body).backgroundColor === "rgb(22, 23, 28)");
    expect(await bodyColor(page)).toBe("rgb(22, 23, 28)");
    await page.click(named("12-hour"));
    await section(page, "General");
    expect(await page.$eval(named("Tonight time"), (e) => e.textContent)).toBe("7:00 PM");
    await page.click(named("Tonight: 15 minutes later"));
    expect(await page.$eval(named("Tonight time"), (e) => e.textContent)).toBe("7:15 PM");
    await page.click("::-p-text(Reset to defaults)");
    await page.waitForFunction(
      () => document.querySelector('[aria-label="Tonight time"]')?.textContent === "7:00 PM",
    );
    expect(await page.$("::-p-text(Reset to defaults)")).toBeNull();
  });

  it("keeps the auto-mark-read seconds it can, and says how long", async () => {
    const { page } = app;
    const field = named("Seconds before marking read");
    await retypeIn(page, field, "0");
    await page.keyboard.press("Enter");
    expect(await page.$eval(field, (input) => (input as HTMLInputElement).value)).toBe("1");
    await retypeIn(page, field, "3");
    await page.keyboard.press("Enter");
    await waitForText(page, "Mark read after 3 seconds.");
  });

  it("marks an opened message read on the server after the chosen seconds, and the snooze menu reads the 12-hour clock", async () => {
    const { page } = app;
    await page.keyboard.press("Escape");
    await closed(page);
    const row = `::-p-xpath(//*[@role="listbox"][@aria-label="Messages"]//*[@role="option"][contains(@aria-label, "subject ${SUBJECT},")])`;
    await (await page.waitForSelector(row, { timeout: 30_000 }))?.click();
    const flags = () =>
      execFileSync(
        "doveadm",
        ["-c", peers.dovecot.config, "fetch", "-u", USER, "flags", "mailbox", "INBOX", "all"],
        {
          encoding: "utf8",
        },
      );
    const opened = Date.now();
    expect(flags()).not.toContain("\\Seen");
    while (!flags().includes("\\Seen") && Date.now() - opened < 20_000)
      await new Promise((settle) => setTimeout(settle, 250));
    expect(flags()).toContain("\\Seen");
    expect(Date.now() - opened).toBeGreaterThanOrEqual(2_500);

    // A narrow toolbar keeps the well behind "Show more actions".
    if (!(await page.$('[role="toolbar"] button[aria-label="Snooze"]')))
      await page.click('[role="toolbar"] button[aria-label="Show more actions"]');
    await page.click('[role="toolbar"] button[aria-label="Snooze"]');
    await page.waitForSelector('[role="menu"][aria-label="Snooze"]', { timeout: 5_000 });
    const rows = await page.$$eval('[role="menu"][aria-label="Snooze"] [role="menuitem"]', (items) =>
      items.map((item) => item.getAttribute("aria-label") ?? ""),
    );
    // Tonight is offered only before seven in the evening.
    expect(["Tonight", "Tonight  ·  7pm"]).toContain(rows[1]);
    expect(rows[2]).toMatch(/^Tomorrow morning {2}· {2}\w{3} 8am$/);
    await page.keyboard.press("Escape");
    await openSettings(page);
  });

  it("writes and removes the autostart entry, and a blocked folder flips the switch back with a toast", async () => {
    const { page } = app;
    const folder = join(peers.dataRoot, "xdg-config", "autostart");
    const toggle = named("Open Corvanta at login");
    expect(await checked(page, "Open Corvanta at login")).toBe("false");
    await page.click(toggle);
    await page.waitForFunction(() => !document.body.innerText.includes("Saving preference."));
    expect(readdirSync(folder)).toContain("com.corvanta.desktop");
    await page.click(toggle);
    await page.waitForFunction(() => !document.body.innerText.includes("Saving preference."));
    expect(existsSync(join(folder, "com.corvanta.desktop"))).toBe(false);

    rmSync(folder, { recursive: true, force: true });
    mkdirSync(join(peers.dataRoot, "xdg-config"), { recursive: true });
    writeFileSync(folder, "a file where the folder goes");
    await page.click(toggle);
    await waitForText(page, "Could not update the launch-at-login setting.");
    await page.waitForFunction(
      (t) => document.querySelector(t)?.getAttribute("aria-checked") === "false",
      {},
      toggle,
    );
    rmSync(folder, { force: true });
    // The system holds nothing of the failed write: the switch reads off when the section opens again.
    await section(page, "Privacy");
    await section(page, "General");
    await page.waitForSelector(toggle);
    await new Promise((settle) => setTimeout(settle, 300));
    expect(await checked(page, "Open Corvanta at login")).toBe("false");
  });

  it("asks a signed-out user for a real address before sending a report", async () => {
    const { page } = app;
    await section(page, "Problem Report");
    await page.type(named("What happened?"), "The list stopped updating.");
    const replyTo = named("Email so we can reply (required)");
    await page.type(replyTo, "a@b");
    const disabled = () =>
      page.$eval(named("Send report"), (button) => (button as HTMLButtonElement).disabled);
    expect(await disabled()).toBe(true);
    await page.type(replyTo, ".example");
    expect(await disabled()).toBe(false);
  });

  it("shows every section in both themes", async () => {
    const { page } = app;
    const sections = ["General", "Appearance", "Privacy", "Security", "Offline", "Search", "Problem Report"];
    for (const theme of ["Midnight", "Porcelain Air"]) {
      await section(page, "Appearance");
      await page.click(named(theme));
      for (const label of sections) {
        await section(page, label);
        await shot(
          page,
          `${label.toLowerCase().replace(/ /g, "-")}-${theme === "Midnight" ? "dark" : "light"}`,
        );
      }
    }
    // Back to following the system, so the dialog below can be seen in both schemes.
    await section(page, "Appearance");
    await page.click(named("Match system"));
    await page.keyboard.press("Escape");
    await closed(page);
  });
});

async function openAccountSettings(page: Page): Promise<void> {
  const row = (await page.waitForSelector(
    'aside[aria-label="Sidebar"] [aria-label="Accounts"] [role="button"]',
    {
      timeout: 15_000,
    },
  )) as ElementHandle<Element>;
  await row.hover();
  await row.click({ button: "right" });
  await page.waitForSelector('[role="menu"]', { timeout: 10_000 });
  await page.click('[role="menu"] [aria-label="Account settings…"]');
  await page.waitForSelector('[role="dialog"][aria-label="Account Settings"]', { timeout: 10_000 });
}

async function openCompose(page: Page): Promise<Frame> {
  const previous = process.env.DBUS_SESSION_BUS_ADDRESS;
  process.env.DBUS_SESSION_BUS_ADDRESS = peers.secrets.bus.address;
  try {
    expect((await runToExit(peers.display.name, peers.dataRoot, ["--compose"])).code).toBe(0);
  } finally {
    if (previous === undefined) delete process.env.DBUS_SESSION_BUS_ADDRESS;
    else process.env.DBUS_SESSION_BUS_ADDRESS = previous;
  }
  const element = await page.waitForSelector('iframe[title="compose-editor"]', { timeout: 15_000 });
  if (!element) throw new Error("no editor frame");
  const frame = await element.contentFrame();
  await frame.waitForFunction(() => document.getElementById("editor")?.isContentEditable === true, {
    timeout: 15_000,
  });
  return frame;
}

async function sendOne(page: Page, subject: string) {
  await openCompose(page);
  await page.keyboard.type("grace@example.test");
  await page.keyboard.press("Tab");
  await page.type(named("Add a subject"), subject);
  const seen = peers.smtp.events.length;
  await page.keyboard.down("Control");
  await page.keyboard.press("Enter");
  await page.keyboard.up("Control");
  const message = await peers.smtp.next("message", seen);
  return readMessage(Buffer.from(message.data, "base64"));
}

describe("the account settings dialog", () => {
  it("names the account and its kind, and Cancel and Escape keep everything", async () => {
    const { page } = app;
    await openAccountSettings(page);
    await waitForText(page, `${ADDRESS} · IMAP`);
    await shot(page, "account-dialog-light");
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);
    await page.waitForFunction(
      () => getComputedStyle(document.body).backgroundColor !== "rgb(238, 244, 247)",
    );
    await shot(page, "account-dialog-dark");
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "light" }]);
    await retypeIn(page, named("Account name"), "Thrown away");
    await page.click(
      "::-p-xpath(//*[@role='dialog'][@aria-label='Account Settings']//button[normalize-space(.)='Cancel'])",
    );
    await page.waitForFunction(() => !document.querySelector('[aria-label="Account Settings"]'));
    await openAccountSettings(page);
    expect(await page.$eval(named("Account name"), (input) => (input as HTMLInputElement).value)).not.toBe(
      "Thrown away",
    );
    await retypeIn(page, named("Account name"), "Thrown away");
    await page.keyboard.press("Escape");
    await page.waitForFunction(() => !document.querySelector('[aria-label="Account Settings"]'));
    expect(
      await page.evaluate(() => document.querySelector('aside[aria-label="Sidebar"]')?.textContent),
    ).not.toContain("Thrown away");
  });

  it("puts the colour and name in the sidebar, and the sender name, Reply-To and signature on the next message, after a restart too", async () => {
    const { page } = app;
    await openAccountSettings(page);
    await page.click(named("Color #3F8F4A"));
    await retypeIn(page, named("Account name"), "Work mail");
    await retypeIn(page, named("Sender name"), "Lin Park");
    await retypeIn(page, named("Reply-To address"), "desk@example.test");
    await page.click(named("Signature"));
    await page.keyboard.type("Lin Park\nExample Ltd");
    await shot(page, "account-dialog-filled");
    await page.click(
      "::-p-xpath(//*[@role='dialog'][@aria-label='Account Settings']//button[normalize-space(.)='Save'])",
    );
    await page.waitForFunction(() => !document.querySelector('[aria-label="Account Settings"]'));
    await page.waitForFunction(() =>
      document.querySelector('aside[aria-label="Sidebar"]')?.textContent?.includes("Work mail"),
    );
    const painted = await page.$$eval('aside[aria-label="Sidebar"] *', (nodes) =>
      nodes.some((node) => getComputedStyle(node).backgroundColor === "rgb(63, 143, 74)"),
    );
    expect(painted).toBe(true);
    const sent = await sendOne(page, "Settings reach the next message");
    expect(sent.from).toBe(`Lin Park <${ADDRESS}>`);
    expect(sent.replyTo).toBe("desk@example.test");
    // The plain signature goes below the typing line, after the signature separator.
    expect(sent.plain).toMatch(/^-- ?\s*\n+Lin Park\s+Example Ltd/m);
    expect(sent.html).toContain("Example Ltd");

    await app.stop();
    app = await launch();
    await app.page.waitForSelector('[data-testid="inbox-shell"]', { timeout: 30_000 });
    await app.page.waitForFunction(() =>
      document.querySelector('aside[aria-label="Sidebar"]')?.textContent?.includes("Work mail"),
    );
    const again = await sendOne(app.page, "After a restart");
    expect(again.from).toBe(`Lin Park <${ADDRESS}>`);
    expect(again.replyTo).toBe("desk@example.test");
    await openAccountSettings(app.page);
    expect(await app.page.$eval(named("Signature"), (area) => (area as HTMLTextAreaElement).value)).toBe(
      "Lin Park\nExample Ltd",
    );
    await app.page.keyboard.press("Escape");
  });
});
