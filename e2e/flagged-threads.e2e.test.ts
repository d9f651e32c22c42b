import { execFileSync } from "node:child_process";
import { rmSync } from "node:fs";

import type { Page } from "puppeteer-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import {
  makeTestPki,
  startDovecot,
  type DovecotPeer,
  type TestPki,
} from "../desktop-shared/src/testing/loopbackPeers";
import { startSmtpServer, type SmtpServer } from "../desktop-shared/src/testing/smtpServer";
import { newDataRoot, type RunningApp } from "./support/app";
import { launchAppWithKeyring } from "./support/dbusSession";
import { signInWithImap } from "./support/imapSignIn";
import { useLoopbackPlainSmtp } from "./support/loopbackSmtp";
import { readMessage } from "./support/mimeParts";
import { focusedName, screenshots, tabTo, textWaiter } from "./support/pageActions";
import { readRuntimeLog } from "./support/runtimeLog";
import { startSecretService, type SecretServiceSession } from "./support/secretService";
import { startXvfb, type Display } from "./support/xvfb";

// The Reply Later and Pinned piles, Focus & Reply and the outbox screen in the
// running application, against Dovecot and the SMTP test server on loopback.

const USER = "kai";
const ADDRESS = `${USER}@example.test`;
const PASSWORD = "pass";
const THREADS = ["Thread one", "Thread two", "Thread three", "Thread four", "Thread five"];
const PINNED = "A very long subject for the pinned pile that keeps going well past the width of any card";
const BUSY = "451 4.3.0 Mailbox busy, try again later";

let display: Display;
let dataRoot: string;
let secrets: SecretServiceSession;
let pki: TestPki;
let dovecot: DovecotPeer;
let smtp: SmtpServer;
let app: RunningApp;

const launch = (): Promise<RunningApp> => launchAppWithKeyring(display.name, dataRoot, secrets.bus);
const idOf = (subject: string) => `${subject.toLowerCase().replace(/\W+/g, "-")}@example.test`;

function message(subject: string, day: number): string {
  return [
    "From: Grace Hopper <grace@example.test>",
    `To: ${ADDRESS}`,
    `Subject: ${subject}`,
    `Date: Tue, ${10 + day} Nov 2026 09:00:00 +0000`,
    `Message-ID: <${idOf(subject)}>`,
    "",
    `First line of ${subject}.`,
    "Second line.",
    "",
  ].join("\r\n");
}

const doveadm = (...args: string[]) =>
  execFileSync("doveadm", ["-c", dovecot.config, ...args], { encoding: "utf8" });
const serverFlags = (subject: string) =>
  doveadm("fetch", "-u", USER, "flags hdr.subject", "mailbox", "INBOX", "all")
    .split("\f")
    .find((entry) => entry.includes(subject)) ?? "";

async function eventually(what: string, check: () => boolean | Promise<boolean>, timeout = 20_000) {
  const deadline = Date.now() + timeout;
  while (!(await check())) {
    if (Date.now() > deadline) throw new Error(`${what} never happened\n${readRuntimeLog(dataRoot)}`);
    await new Promise((settle) => setTimeout(settle, 200));
  }
}

const { shot, bothThemes } = screenshots("flagged");
const waitForText = textWaiter(
  (page) => shot(page, "failure"),
  () => dataRoot,
);

/** The next message the SMTP server receives after event `seen`. */
async function nextMessage(seen: number, timeout = 30_000) {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<never>((_, fail) => {
    timer = setTimeout(
      () => fail(new Error(`no message reached the SMTP server:\n${readRuntimeLog(dataRoot)}`)),
      timeout,
    );
  });
  try {
    return await Promise.race([smtp.next("message", seen), late]);
  } finally {
    clearTimeout(timer);
  }
}

const messageRow = (subject: string) =>
  `::-p-xpath(//*[@role="listbox"][@aria-label="Messages"]//*[@role="option"][contains(@aria-label, "subject ${subject},")])`;

async function selectMessage(page: Page, subject: string) {
  const row = await page.waitForSelector(messageRow(subject), { timeout: 20_000 });
  await row?.click();
  await page.waitForFunction(
    (s) =>
      [...document.querySelectorAll('[role="option"][aria-selected="true"]')].some((o) =>
        (o.getAttribute("aria-label") ?? "").includes(`subject ${s},`),
      ),
    {},
    subject,
  );
}

const toastTexts = (page: Page) =>
  page.$$eval('[role="status"], [role="alert"]', (nodes) =>
    nodes.map((node) => (node as HTMLElement).innerText).filter((text) => text.trim() !== ""),
  );

/** The text of the dock card named `pile`, or null when it is not drawn. */
const dockCard = (page: Page, pile: string) =>
  page.evaluate(
    (name) =>
      (document.querySelector(`section[aria-label="${name}"]`) as HTMLElement | null)?.innerText ?? null,
    pile,
  );

const cardNames = (page: Page) =>
  page.$$eval('[role="list"][aria-label="Threads to reply to"] article', (cards) =>
    cards.map((card) => card.getAttribute("aria-label") ?? ""),
  );

/** Focuses the control named `name` and presses Enter on it, as a keyboard user does after Tab. */
async function pressControl(page: Page, name: string) {
  await page.waitForSelector(`[aria-label="${name}"], ::-p-text(${name})`, { timeout: 15_000 });
  await page.evaluate((wanted) => {
    const all = [...document.querySelectorAll<HTMLElement>("button, [role=option]")];
    all.find((el) => (el.getAttribute("aria-label") ?? el.textContent?.trim()) === wanted)?.focus();
  }, name);
  expect(await focusedName(page)).toBe(name);
  await page.keyboard.press("Enter");
}

/** Types a reply into the first card by keyboard and sends it; answers the card's name. */
async function replyOnFirstCard(page: Page, lines: string[]): Promise<string> {
  const [card] = await cardNames(page);
  if (!card) throw new Error("no card to reply on");
  await page.focus('[aria-label="Close Focus & Reply"]');
  await tabTo(page, "Reply body");
  for (const [index, line] of lines.entries()) {
    if (index > 0) await page.keyboard.press("Enter");
    await page.keyboard.type(line);
  }
  await tabTo(page, "Switch to full composer");
  await tabTo(page, "Send");
  await page.keyboard.press("Enter");
  return card;
}

beforeAll(async () => {
  pki = makeTestPki();
  [display, secrets, dovecot, smtp] = await Promise.all([
    startXvfb(),
    startSecretService(),
    startDovecot(pki, { plaintext: true, configExtra: "ssl = no" }),
    startSmtpServer(pki, PASSWORD),
  ]);
  for (const folder of ["Drafts", "Sent"]) doveadm("mailbox", "create", "-u", USER, folder);
  [...THREADS, PINNED].forEach((subject, day) => dovecot.deliver(USER, message(subject, day)));
  dataRoot = newDataRoot();
  app = await launch();
  await signInWithImap(app.page, { address: ADDRESS, user: USER, password: PASSWORD, port: dovecot.port });
  await app.page.waitForSelector('[data-testid="inbox-shell"]', { timeout: 30_000 });
  await useLoopbackPlainSmtp(app.page, smtp.ports.plain);
  await app.stop();
  app = await launch();
  await app.page.waitForSelector('[data-testid="inbox-shell"]', { timeout: 30_000 });
}, 180_000);

afterAll(async () => {
  await app?.stop();
  await Promise.all([smtp?.stop(), dovecot?.stop(), secrets?.stop(), display?.stop()]);
  pki?.remove();
  if (dataRoot) rmSync(dataRoot, { recursive: true, force: true });
});

describe("the flagged-threads dock", () => {
  it("fills from the keyboard: five Reply Later threads show three and +2 more, one pin its own card", async () => {
    const { page } = app;
    for (const subject of THREADS) {
      await selectMessage(page, subject);
      await page.keyboard.press("l");
      await eventually(`Reply Later on ${subject}`, async () =>
        (await toastTexts(page)).some((text) => text.startsWith("Reply Later set")),
      );
      await eventually(`the toast of ${subject} leaving`, async () =>
        (await toastTexts(page)).every((text) => !text.startsWith("Reply Later")),
      );
    }
    await selectMessage(page, PINNED);
    await page.keyboard.press("b");
    await eventually("both cards", async () => (await dockCard(page, "Pinned")) !== null);
    await eventually(
      "+2 more",
      async () => (await dockCard(page, "Reply Later"))?.includes("+2 more") ?? false,
    );
    const previews = await page.$$eval(
      'section[aria-label="Reply Later"] [aria-label^="Open thread: "]',
      (n) => n.map((node) => node.getAttribute("aria-label")),
    );
    expect(previews).toHaveLength(3);
    expect(await dockCard(page, "Pinned")).toContain("Grace Hopper");
    await eventually("the keywords on the server", () =>
      THREADS.every((subject) => serverFlags(subject).includes("$ReplyLater")),
    );
    await bothThemes(page, "dock");
  });

  it("lets a click beside its cards reach the list row below", async () => {
    const { page } = app;
    const row = await page.waitForSelector(messageRow("Thread one"));
    const box = await row?.boundingBox();
    if (!box) throw new Error("no row");
    await page.mouse.click(box.x + box.width - 20, box.y + box.height / 2);
    await page.waitForFunction(() =>
      [...document.querySelectorAll('[role="option"][aria-selected="true"]')].some((o) =>
        (o.getAttribute("aria-label") ?? "").includes("subject Thread one,"),
      ),
    );
  });
});

describe("Focus & Reply", () => {
  it("sends a two-line reply with its quote, and Undo brings the card and the keyword back", async () => {
    const { page } = app;
    await pressControl(page, "Go to Focus & Reply…");
    await waitForText(page, "Reply to all the emails you’ve marked for Reply Later — without distraction.");
    await eventually("five cards", async () => (await cardNames(page)).length === 5);
    await bothThemes(page, "focus-cards");

    const seen = smtp.events.length;
    const card = await replyOnFirstCard(page, ["Sounds good <3", "See you then"]);
    const subject = THREADS.find((s) => card.endsWith(`: ${s}`)) ?? "";
    expect(subject).not.toBe("");
    const received = readMessage(Buffer.from((await nextMessage(seen)).data, "base64"));
    expect(received.inReplyTo).toBe(`<${idOf(subject)}>`);
    expect(received.subject).toBe(`Re: ${subject}`);
    expect(received.html.trimStart().startsWith("<p>Sounds good &lt;3<br>See you then</p>")).toBe(true);
    expect(received.html).toContain(`First line of ${subject}.`);
    expect(received.plain.replace(/\r\n/g, "\n")).toMatch(
      new RegExp(`^Sounds good <3\\nSee you then\\n\\nOn .* wrote:\\n> First line of ${subject}\\.`),
    );
    await waitForText(page, `Re: ${subject} → Grace Hopper`);
    expect(await cardNames(page)).not.toContain(card);
    await eventually("the keyword cleared", () => !serverFlags(subject).includes("$ReplyLater"));
    await bothThemes(page, "focus-sent");

    await pressControl(page, "Undo this reply");
    await eventually("the card back", async () => (await cardNames(page)).includes(card));
    expect(await page.evaluate(() => document.body.innerText)).not.toContain(`→ Grace Hopper`);
    await eventually("the keyword back", () => serverFlags(subject).includes("$ReplyLater"));
    expect(smtp.events.filter((event) => event.event === "message")).toHaveLength(1);
  });

  it("is all caught up after the last reply, and goes back to the inbox", async () => {
    const { page } = app;
    for (let left = 5; left > 0; left--) {
      const seen = smtp.events.length;
      await replyOnFirstCard(page, [`Reply ${left}`]);
      await nextMessage(seen);
      await eventually(`${left - 1} cards left`, async () => (await cardNames(page)).length === left - 1);
    }
    await waitForText(page, "All caught up.");
    await bothThemes(page, "focus-caught-up");
    await pressControl(page, "Back to Inbox");
    await page.waitForSelector(messageRow("Thread one"));
    await eventually("no Reply Later card", async () => (await dockCard(page, "Reply Later")) === null);
  });
});

describe("the Pinned screen", () => {
  it("lists the pin, and Unpin leaves the empty state and no Pinned card", async () => {
    const { page } = app;
    await pressControl(page, "View Pinned…");
    await waitForText(page, "Threads you’ve kept handy.");
    await page.waitForSelector(`[aria-label="Open thread: ${PINNED}"]`);
    await bothThemes(page, "pinned");
    await pressControl(page, "Unpin this thread");
    await waitForText(page, "Nothing pinned yet.");
    await eventually("no dock", async () => (await dockCard(page, "Pinned")) === null);
    await bothThemes(page, "pinned-empty");
    await pressControl(page, "Close Pinned");
    await page.waitForSelector(messageRow("Thread one"));
    expect(await page.$('[data-testid="flagged-threads-dock"]')).toBeNull();
  });
});

describe("the outbox screen", () => {
  it("shows a send the server put off with its error, and Send Again delivers it once", async () => {
    const { page } = app;
    smtp.deferMessages(BUSY);
    await page.keyboard.down("Control");
    await page.keyboard.press("n");
    await page.keyboard.up("Control");
    await page.waitForSelector('[data-testid="compose-pane"]', { timeout: 15_000 });
    await eventually("the recipients field focused", async () => (await focusedName(page)) === "Recipients");
    await page.keyboard.type("grace@example.test");
    // Her stored mail offers her by name; Tab takes the suggestion.
    await page.waitForSelector('[role="option"][aria-label="Grace Hopper, grace@example.test"]');
    await tabTo(page, "Add a subject");
    await page.keyboard.type("Quarterly numbers");
    await tabTo(page, "Message body");
    await page.keyboard.type("The numbers are in.");
    await page.keyboard.down("Control");
    await page.keyboard.press("Enter");
    await page.keyboard.up("Control");
    await eventually("the deferred attempt", () =>
      smtp.events.some((event) => event.event === "command" && event.line.toUpperCase() === "DATA"),
    );

    await pressControl(page, "Outbox, 1 waiting");
    await page.waitForSelector('[data-testid="outbox-screen"]');
    await waitForText(page, "1 attempt");
    await waitForText(page, "Queued");
    const error = await page.$eval('[aria-label="Last error"]', (box) => (box as HTMLElement).innerText);
    expect(error).toContain("Mailbox busy, try again later");
    expect(await page.evaluate(() => document.body.innerText)).toContain("To Grace Hopper");
    await bothThemes(page, "outbox-queued");

    smtp.accept();
    const seen = smtp.events.length;
    await pressControl(page, "Send Again");
    const received = readMessage(Buffer.from((await nextMessage(seen)).data, "base64"));
    expect(received.subject).toBe("Quarterly numbers");
    await waitForText(page, "Outbox is empty.");
    await eventually(
      "the sidebar's Outbox row gone",
      async () => (await page.$('[aria-label^="Outbox,"]')) === null,
    );
    await bothThemes(page, "outbox-empty");
    await new Promise((settle) => setTimeout(settle, 1000));
    expect(smtp.events.filter((event) => event.event === "message")).toHaveLength(7);
  });
});
