import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { createServer, type Server } from "node:https";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";

import type { Page } from "puppeteer-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { type DovecotPeer, type TestPki } from "../desktop-shared/src/testing/loopbackPeers";
import { artifactsDir, type RunningApp } from "./support/app";
import { launchAppOnBus } from "./support/dbusSession";
import { declineFirstAccountPrompt, signInWithImap } from "./support/imapSignIn";
import { createMailboxes, startMailPeers, stopMailPeers } from "./support/mailPeers";
import { focusedName, textWaiter } from "./support/pageActions";
import { type SecretServiceSession } from "./support/secretService";
import { makeTestAuthority } from "./support/testAuthority";
import { type Display } from "./support/xvfb";

// The reading pane in the running application: one-click unsubscribe
// reaching a list's https endpoint, the toolbar's narrow layouts with their
// second row, every well reached by keyboard and acting on the server, and a
// long conversation folded and read.

const USER = "noor";
const ADDRESS = `${USER}@example.test`;
const SUBJECT = "Weekly deals";

let display: Display;
let dataRoot: string;
let secrets: SecretServiceSession;
let pki: TestPki;
let dovecot: DovecotPeer;
let app: RunningApp;
let authorityDir: string;
let receiver: Server;
const received: { method: string; url: string; type: string; body: string }[] = [];

/** A list's one-click endpoint on loopback, with a certificate of a test authority. */
async function startUnsubscribeReceiver(dir: string): Promise<{ server: Server; caPath: string }> {
  const { caPath, key, cert } = makeTestAuthority(dir, "127.0.0.1", "IP:127.0.0.1");
  const server = createServer({ key, cert }, (request, response) => {
    let body = "";
    request.setEncoding("utf8");
    request.on("data", (piece: string) => (body += piece));
    request.on("end", () => {
      received.push({
        method: request.method ?? "",
        url: request.url ?? "",
        type: request.headers["content-type"] ?? "",
        body,
      });
      response.writeHead(200, { "content-type": "text/plain" }).end("unsubscribed");
    });
  });
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  return { server, caPath };
}

interface Envelope {
  from: string;
  subject: string;
  id: string;
  date: string;
  extra?: string[];
}

function rfc822(fields: Envelope, body: string): string {
  return [
    `From: ${fields.from}`,
    `To: ${ADDRESS}`,
    `Subject: ${fields.subject}`,
    `Date: ${fields.date}`,
    `Message-ID: <${fields.id}@example.test>`,
    ...(fields.extra ?? []),
    "",
    body,
    "",
  ].join("\r\n");
}

const newsletter = (port: number) =>
  rfc822(
    {
      from: "Shop News <news@shop.test>",
      subject: SUBJECT,
      id: "deals-1",
      date: "Wed, 16 Dec 2026 07:00:00 +0000",
      extra: [
        `List-Unsubscribe: <mailto:leave@shop.test>, <https://127.0.0.1:${port}/leave?list=deals&u=${USER}>`,
        "List-Unsubscribe-Post: List-Unsubscribe=One-Click",
      ],
    },
    "Half price on everything this week.",
  );

const doveadm = (...args: string[]) =>
  execFileSync("doveadm", ["-c", dovecot.config, ...args], { encoding: "utf8" });

/** The folder and flags of each server copy of the message with this Message-ID. */
const serverCopy = (id: string) =>
  doveadm("fetch", "-u", USER, "mailbox flags", "header", "Message-ID", `<${id}@example.test>`);

async function eventually(what: string, check: () => boolean, timeout = 20_000): Promise<void> {
  const deadline = Date.now() + timeout;
  while (!check()) {
    if (Date.now() > deadline) throw new Error(`${what} never happened`);
    await new Promise((settle) => setTimeout(settle, 200));
  }
}

beforeAll(async () => {
  ({ display, secrets, pki, dovecot, dataRoot } = await startMailPeers());
  createMailboxes(dovecot, USER, "Archive", "Junk", "Trash");
  authorityDir = mkdtempSync(join(tmpdir(), "corvanta-unsubscribe-"));
  const started = await startUnsubscribeReceiver(authorityDir);
  receiver = started.server;
  dovecot.deliver(USER, newsletter((receiver.address() as AddressInfo).port));
  // The host's own requests trust the system's roots and OpenSSL's SSL_CERT_FILE, as curl does.
  app = await launchAppOnBus(display.name, dataRoot, secrets.bus, {
    QTKEYCHAIN_BACKEND: "libsecret",
    SSL_CERT_FILE: started.caPath,
  });
}, 120_000);

afterAll(async () => {
  receiver?.closeAllConnections();
  await new Promise((done) => (receiver ? receiver.close(done) : done(undefined)));
  await stopMailPeers({ app, dovecot, secrets, display, pki, dataRoot });
  if (authorityDir) rmSync(authorityDir, { recursive: true, force: true });
});

const shot = (page: Page, name: string) =>
  page.screenshot({ path: join(artifactsDir, `reading-pane-${name}.png`) });
const waitForText = textWaiter(
  (page) => shot(page, "failure"),
  () => dataRoot,
);

const TOOLBAR = '[role="toolbar"][aria-label="Message actions"]';

const rowOf = (subject: string) =>
  `[role="listbox"][aria-label="Messages"] [role="option"][aria-label*="subject ${subject},"]`;

/** Waits for the list row of this subject, asking for new mail until it shows: a sync already running takes the first refresh. */
async function waitForRow(page: Page, subject: string): Promise<void> {
  const deadline = Date.now() + 60_000;
  while (!(await page.$(rowOf(subject)))) {
    if (Date.now() > deadline) {
      await shot(page, "failure");
      throw new Error(
        `no row for "${subject}"; the page shows:\n${await page.evaluate(() => document.body.innerText)}`,
      );
    }
    await page.click('button[aria-label="Refresh — check for new mail"]').catch(() => undefined);
    await page.waitForSelector(rowOf(subject), { timeout: 5_000 }).catch(() => undefined);
  }
}

/** Clicks the list row of this subject until it is the selected one (rows may still be moving in). */
async function selectRow(page: Page, subject: string): Promise<void> {
  await waitForRow(page, subject);
  for (let attempt = 1; ; attempt++) {
    await page.click(rowOf(subject));
    try {
      await page.waitForSelector(`${rowOf(subject)}[aria-selected="true"]`, { timeout: 5_000 });
      return;
    } catch (error) {
      if (attempt === 4) throw error;
    }
  }
}

/** Waits for the shown message's body (drawn in the page or in its frame) to hold `text`. */
const bodyShows = (page: Page, text: string) =>
  page.waitForFunction(
    (t) =>
      document.body.innerText.includes(t) ||
      [...document.querySelectorAll<HTMLIFrameElement>('iframe[title="email-body"]')].some(
        (frame) => frame.contentDocument?.body?.innerText.includes(t) ?? false,
      ),
    { timeout: 30_000 },
    text,
  );

/** The accessible names of the toolbar's wells, in the order they are drawn. */
const wellNames = (page: Page) =>
  page.$$eval(`${TOOLBAR} button`, (buttons) =>
    buttons.map((button) => button.getAttribute("aria-label") ?? ""),
  );

/**
 * Waits until the toolbar draws these wells. The groups follow the toolbar's
 * measured width a render later, so right after a resize the wells of the
 * width before may still be drawn.
 */
async function waitForWells(page: Page, names: string[]): Promise<void> {
  await page
    .waitForFunction(
      (toolbar, wanted) =>
        JSON.stringify(
          [...document.querySelectorAll(`${toolbar} button`)].map((b) => b.getAttribute("aria-label") ?? ""),
        ) === wanted,
      { timeout: 5_000 },
      TOOLBAR,
      JSON.stringify(names),
    )
    .catch(() => undefined);
  expect(await wellNames(page)).toEqual(names);
}

/** The names Tab reaches from the toolbar's first well until the focus leaves the toolbar. */
async function tabWalk(page: Page): Promise<string[]> {
  await page.focus(`${TOOLBAR} button`);
  const names: string[] = [];
  for (let press = 0; press < 40; press++) {
    const inside = await page.evaluate(
      (toolbar) => document.querySelector(toolbar)?.contains(document.activeElement) ?? false,
      TOOLBAR,
    );
    if (!inside) return names;
    names.push(await focusedName(page));
    await page.keyboard.press("Tab");
  }
  throw new Error(`Tab never left the toolbar: ${names.join(", ")}`);
}

/** Resizes the page until the reading pane's toolbar is `width` wide. */
async function setPaneWidth(page: Page, width: number): Promise<void> {
  const measure = () => page.$eval(TOOLBAR, (bar) => bar.getBoundingClientRect().width);
  const { innerWidth, innerHeight } = await page.evaluate(() => ({
    innerWidth: window.innerWidth,
    innerHeight: window.innerHeight,
  }));
  let viewport = innerWidth;
  for (let attempt = 0; attempt < 6; attempt++) {
    const now = await measure();
    if (Math.abs(now - width) < 1) return;
    viewport = Math.round(viewport + width - now);
    await page.setViewport({ width: viewport, height: innerHeight });
    await page.waitForFunction(
      (toolbar, before) => document.querySelector(toolbar)?.getBoundingClientRect().width !== before,
      { timeout: 5_000 },
      TOOLBAR,
      now,
    );
  }
  throw new Error(`the toolbar is ${await measure()} px wide, not ${width}`);
}

/**
 * The toolbar's captions drawn wider than their box (unless cut with an
 * ellipsis beside a well that carries the name) or broken inside a word (a
 * word whose letters lie on more than one line), with what is wrong.
 */
const captionFaults = (page: Page) =>
  page.$$eval(`${TOOLBAR} :not(button) > span[aria-hidden="true"]`, (captions) =>
    captions.flatMap((caption) => {
      const text = caption.firstChild;
      if (!caption.textContent?.trim() || !text || text.nodeType !== Node.TEXT_NODE) return [];
      const faults: string[] = [];
      const cut = getComputedStyle(caption).textOverflow === "ellipsis";
      const named = !!caption.parentElement?.querySelector("button[aria-label]");
      if (caption.scrollWidth > caption.clientWidth + 0.5 && !(cut && named))
        faults.push(
          `${caption.scrollWidth} px wide in a ${caption.clientWidth} px box at ${getComputedStyle(caption).fontSize}`,
        );
      const content = text.textContent ?? "";
      for (const match of content.matchAll(/\S+/g)) {
        const range = document.createRange();
        range.setStart(text, match.index);
        range.setEnd(text, match.index + match[0].length);
        const lines = new Set([...range.getClientRects()].map((rect) => Math.round(rect.top)));
        if (lines.size > 1) faults.push(`"${match[0]}" broken over ${lines.size} lines`);
      }
      return faults.map((fault) => `${content}: ${fault}`);
    }),
  );

const TRIAGE = ["Archive", "Delete", "Mark as spam", "Star", "Mark as unread"];
const REPLY = ["Reply", "Reply all", "Forward", "Mark Reply Later", "Pin thread"];
const ORGANIZE = ["Snooze", "Source", "Move", "Unsubscribe from this list", "More actions"];

describe("the reading pane's toolbar", () => {
  it("shows every well with its name over a list's message", async () => {
    const { page } = app;
    await signInWithImap(page, { address: ADDRESS, user: USER, password: "pass", port: dovecot.port });
    await declineFirstAccountPrompt(page);
    await selectRow(page, SUBJECT);
    await bodyShows(page, "Half price on everything this week.");
    // Wide enough for every well in one row (the window's own pane is narrower).
    await setPaneWidth(page, 820);
    // The message is read after a second; the well says so then.
    await page.waitForSelector(`${TOOLBAR} button[aria-label="Mark as unread"]`, { timeout: 15_000 });
    expect(await wellNames(page)).toEqual([...TRIAGE, ...REPLY, ...ORGANIZE]);
    expect(await captionFaults(page)).toEqual([]);
    await shot(page, "toolbar-wide");
  });

  it("reaches every well by Tab, in the order drawn", async () => {
    expect(await tabWalk(app.page)).toEqual([...TRIAGE, ...REPLY, ...ORGANIZE]);
  });

  it("posts the one-click request to the list's https endpoint and says so", async () => {
    const { page } = app;
    await page.click(`${TOOLBAR} button[aria-label="Unsubscribe from this list"]`);
    await waitForText(page, "Unsubscribe request sent.");
    expect(received).toEqual([
      {
        method: "POST",
        url: `/leave?list=deals&u=${USER}`,
        type: "application/x-www-form-urlencoded",
        body: "List-Unsubscribe=One-Click",
      },
    ]);
    await shot(page, "unsubscribed");
  });

  it.each([
    [600, [...TRIAGE, ...REPLY], ORGANIZE],
    [500, TRIAGE, [...REPLY, ...ORGANIZE]],
  ])(
    "at %i px keeps the leading groups and puts the rest behind More actions",
    async (width, first, second) => {
      const { page } = app;
      await setPaneWidth(page, width);
      await waitForWells(page, [...first, "Show more actions"]);
      expect(await page.$eval(TOOLBAR, (bar) => (bar as HTMLElement).innerText)).toContain("More actions");
      await shot(page, `toolbar-${width}`);

      await page.focus(`${TOOLBAR} button[aria-label="Show more actions"]`);
      await page.keyboard.press("Enter");
      await page.waitForSelector(`${TOOLBAR} button[aria-label="Hide extra actions"]`, { timeout: 5_000 });
      expect(await wellNames(page)).toEqual([...first, "Hide extra actions", ...second]);
      expect(await page.$eval(TOOLBAR, (bar) => (bar as HTMLElement).innerText)).toContain("Fewer actions");
      expect(await captionFaults(page)).toEqual([]);
      // The second row follows the chevron in the Tab order.
      expect(await tabWalk(page)).toEqual([...first, "Hide extra actions", ...second]);
      await shot(page, `toolbar-${width}-more`);

      await page.focus(`${TOOLBAR} button[aria-label="Hide extra actions"]`);
      await page.keyboard.press("Enter");
      await page.waitForSelector(`${TOOLBAR} button[aria-label="Show more actions"]`, { timeout: 5_000 });
    },
  );

  it("acts on the server from each triage and flag well", async () => {
    const { page } = app;
    await setPaneWidth(page, 820);
    const cases = [
      { well: "Pin thread", id: "pin-me", done: (copy: string) => copy.includes("$Pinned") },
      { well: "Mark Reply Later", id: "later-me", done: (copy: string) => copy.includes("$ReplyLater") },
      { well: "Archive", id: "archive-me", done: (copy: string) => /mailbox: Archive\b/.test(copy) },
      { well: "Mark as spam", id: "spam-me", done: (copy: string) => /mailbox: Junk\b/.test(copy) },
      { well: "Delete", id: "delete-me", done: (copy: string) => /mailbox: Trash\b/.test(copy) },
    ];
    for (const [n, each] of cases.entries())
      dovecot.deliver(
        USER,
        rfc822(
          {
            from: "Ravi <ravi@example.test>",
            subject: `Action ${each.id}`,
            id: each.id,
            date: `Wed, 16 Dec 2026 06:0${n}:00 +0000`,
          },
          `Please ${each.well.toLowerCase()}.`,
        ),
      );
    for (const each of cases) {
      await selectRow(page, `Action ${each.id}`);
      await page.click(`${TOOLBAR} button[aria-label="${each.well}"]`);
      await eventually(`${each.well} on the server`, () => each.done(serverCopy(each.id)));
    }
  });
});

describe("a long conversation in the reading pane", () => {
  const WALK = "Walking tour";
  const chain = Array.from({ length: 7 }, (_, n) => `walk${n + 1}`);
  const people = ["Grace <grace@example.test>", "Linus <linus@example.test>", "Ada <ada@example.test>"];

  function walkMessage(n: number): string {
    const refs = chain.slice(0, n).map((ref) => `<${ref}@example.test>`);
    return rfc822(
      {
        from: people[n % people.length] ?? "",
        subject: `${n ? "Re: " : ""}${WALK}`,
        id: chain[n] ?? "",
        date: `Wed, 16 Dec 2026 0${n + 1}:00:00 +0000`,
        extra: refs.length ? [`In-Reply-To: ${refs[refs.length - 1]}`, `References: ${refs.join(" ")}`] : [],
      },
      `Part ${n + 1} of the walk.`,
    );
  }

  it("folds the older cards behind one line and reads the newest after the delay", async () => {
    const { page } = app;
    createMailboxes(dovecot, USER, "Staging");
    // The older six are read before they reach the inbox, a second apart so the server's arrival order is the thread's.
    for (let n = 0; n < 6; n++) {
      dovecot.deliver(USER, walkMessage(n), "Staging");
      await new Promise((settle) => setTimeout(settle, 1_100));
    }
    doveadm("flags", "add", "-u", USER, "\\Seen", "mailbox", "Staging", "all");
    doveadm("move", "-u", USER, "INBOX", "mailbox", "Staging", "all");
    dovecot.deliver(USER, walkMessage(6));
    await selectRow(page, `Re: ${WALK}`);
    await page.waitForFunction(() => document.querySelectorAll("[data-thread-card]").length === 3, {
      timeout: 15_000,
    });
    const shape = await page.$$eval("[data-thread-card]", (cards) =>
      cards.map((card) => (card.tagName === "BUTTON" ? "collapsed" : "open")),
    );
    expect(shape).toEqual(["collapsed", "collapsed", "open"]);
    await waitForText(page, "Show 4 more messages");
    await eventually("the newest seen on the server", () => serverCopy("walk7").includes("\\Seen"));
    // Read now, so the summary no longer counts it unread.
    await waitForText(page, "7 messages · 4 participants");
    await shot(page, "thread-folded");
    await page.click("::-p-text(Show 4 more messages)");
    await page.waitForFunction(() => document.querySelectorAll("[data-thread-card]").length === 7);
    await shot(page, "thread-revealed");
  });

  it("leaves a message unread on the server when the reader moves on before the delay", async () => {
    const { page } = app;
    dovecot.deliver(
      USER,
      rfc822(
        {
          from: "Mo <mo@example.test>",
          subject: "Glanced at",
          id: "glance",
          date: "Wed, 16 Dec 2026 05:00:00 +0000",
        },
        "Only a glance.",
      ),
    );
    await waitForRow(page, "Glanced at");
    // Selected, then left for another message at once, within the page: well inside the one-second delay.
    const leftAfterMs = await page.evaluate(
      async (rows: string[]) => {
        const find = (subject: string) =>
          [
            ...document.querySelectorAll<HTMLElement>(
              '[role="listbox"][aria-label="Messages"] [role="option"]',
            ),
          ].find((row) => (row.getAttribute("aria-label") ?? "").includes(`subject ${subject},`));
        const [glance, other] = rows.map(find);
        if (!glance || !other) throw new Error("rows missing");
        const started = performance.now();
        glance.click();
        while (glance.getAttribute("aria-selected") !== "true") await new Promise((r) => setTimeout(r, 5));
        other.click();
        return performance.now() - started;
      },
      ["Glanced at", SUBJECT],
    );
    expect(leftAfterMs).toBeLessThan(1_000);
    await new Promise((settle) => setTimeout(settle, 2_500));
    expect(serverCopy("glance")).not.toContain("\\Seen");
  });
});
