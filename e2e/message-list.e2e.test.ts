import { execFileSync } from "node:child_process";

import type { Page } from "puppeteer-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { type DovecotPeer, type TestPki } from "../desktop-shared/src/testing/loopbackPeers";
import { type RunningApp } from "./support/app";
import { declineFirstAccountPrompt } from "./support/imapSignIn";
import { createMailboxes, startMailPeers, stopMailPeers } from "./support/mailPeers";

import { launchAppWithKeyring } from "./support/dbusSession";
import { type SecretServiceSession } from "./support/secretService";
import { type Display } from "./support/xvfb";
import { conditionWaiter, screenshots } from "./support/pageActions";

// The message list of a real inbox, seen on a fixed page clock: Wednesday
// 2026-03-18 10:00 UTC, so every date bucket has a message in it.

const USER = "lin";
const ADDRESS = `${USER}@example.test`;
const PAGE_NOW = Date.UTC(2026, 2, 18, 10, 0);

let display: Display;
let dataRoot: string;
let secrets: SecretServiceSession;
let pki: TestPki;
let dovecot: DovecotPeer;
let app: RunningApp;
const previousTz = process.env.TZ;

interface Seed {
  subject: string;
  /** INTERNALDATE, UTC. */
  at: string;
  id: string;
  from?: string;
  references?: string;
}

const SEEDS: Seed[] = [
  { subject: "Stand-up moved", at: "18-Mar-2026 08:00:00 +0000", id: "today" },
  { subject: "Invoice 2031", at: "17-Mar-2026 15:00:00 +0000", id: "yesterday" },
  { subject: "Trip plan", at: "16-Mar-2026 09:00:00 +0000", id: "week-1" },
  {
    subject: "Re: Trip plan",
    at: "16-Mar-2026 11:00:00 +0000",
    id: "week-2",
    references: "<week-1@example.test>",
  },
  {
    subject: "Re: Trip plan",
    at: "16-Mar-2026 12:00:00 +0000",
    id: "week-3",
    references: "<week-1@example.test> <week-2@example.test>",
  },
  {
    subject: "Garden club",
    at: "11-Mar-2026 09:00:00 +0000",
    id: "last-week",
    from: "Ana Ruiz <ana@example.test>",
  },
  { subject: "Rent receipt", at: "04-Mar-2026 09:00:00 +0000", id: "month" },
  { subject: "February report", at: "10-Feb-2026 09:00:00 +0000", id: "last-month" },
  { subject: "Old newsletter", at: "05-Nov-2025 09:00:00 +0000", id: "november" },
];

function rfc822(seed: Seed): string {
  return [
    `From: ${seed.from ?? "Sam Lee <sam@example.test>"}`,
    `To: ${ADDRESS}`,
    `Subject: ${seed.subject}`,
    `Date: ${seed.at.replace(/^(\d+)-(\w+)-(\d+)/, "$1 $2 $3")}`,
    `Message-ID: <${seed.id}@example.test>`,
    ...(seed.references
      ? [`References: ${seed.references}`, `In-Reply-To: ${seed.references.split(" ").pop()}`]
      : []),
    "",
    `About ${seed.subject}.`,
    "",
  ].join("\r\n");
}

/** APPENDs each message with its INTERNALDATE, as a server that received it then would hold it. */
function appendWithDates(port: number, seeds: readonly Seed[]): void {
  const script = [
    "import imaplib, json, sys",
    "seeds = json.load(sys.stdin)",
    `box = imaplib.IMAP4("127.0.0.1", ${port})`,
    `box.login(${JSON.stringify(USER)}, "pass")`,
    "for seed in seeds:",
    '    typ, _ = box.append("INBOX", None, \'"\' + seed["at"] + \'"\', seed["raw"].encode())',
    '    assert typ == "OK", typ',
    "box.logout()",
  ].join("\n");
  execFileSync("python3", ["-c", script], {
    input: JSON.stringify(seeds.map((seed) => ({ at: seed.at, raw: rfc822(seed) }))),
  });
}

/** Starts the application with its page's clock at PAGE_NOW (the page is reloaded under it). */
async function launchOnPageClock(): Promise<RunningApp> {
  const running = await launchAppWithKeyring(display.name, dataRoot, secrets.bus);
  // The first page finishes its start-up (onboarding shown) before it is left: this test is about
  // the page's clock, not a reload in the middle of a start-up.
  await running.page.waitForSelector('button[aria-label="Sign in with IMAP"]', { timeout: 60_000 });
  await running.page.evaluateOnNewDocument((now: number) => {
    // The page's clock starts at `now` and runs on from there.
    const RealDate = Date;
    const offset = now - RealDate.now();
    class PageDate extends RealDate {
      constructor(...args: unknown[]) {
        if (args.length === 0) super(RealDate.now() + offset);
        else super(...(args as [number]));
      }
      static override now(): number {
        return RealDate.now() + offset;
      }
    }
    globalThis.Date = PageDate as DateConstructor;
  }, PAGE_NOW);
  await running.page.reload();
  return running;
}

beforeAll(async () => {
  // Buckets are local days: the application runs in UTC like the page clock.
  process.env.TZ = "UTC";
  ({ display, secrets, pki, dovecot, dataRoot } = await startMailPeers());
  createMailboxes(dovecot, USER, "Archive");
  appendWithDates(dovecot.port, SEEDS);
  app = await launchOnPageClock();
}, 120_000);

afterAll(async () => {
  await stopMailPeers({ app, dovecot, secrets, display, pki, dataRoot });
  if (previousTz === undefined) delete process.env.TZ;
  else process.env.TZ = previousTz;
});

const { shot, bothThemes } = screenshots("message-list");
const waitFor = conditionWaiter(
  (page) => shot(page, "failure"),
  () => dataRoot,
);

const waitForText = (page: Page, text: string) =>
  waitFor(page, `"${text}"`, (wanted) => document.body.innerText.includes(wanted), text);

const LIST = '[role="listbox"][aria-label="Messages"]';
const rowSelector = (subject: string) => `${LIST} [role="option"][aria-label*="subject ${subject},"]`;
const separators = (page: Page) =>
  page.$$eval("[data-separator]", (nodes) => nodes.map((node) => node.textContent ?? ""));
const countLine = (page: Page) =>
  page.$eval('[data-testid="message-count"]', (line) => line.textContent ?? "");

/** The IMAP form, filled as the onboarding shows it to a user without a Corvanta account. */
async function connectImap(page: Page): Promise<void> {
  await page.waitForSelector('button[aria-label="Sign in with IMAP"]', { timeout: 60_000 });
  await page.click('button[aria-label="Sign in with IMAP"]');
  // Without a Corvanta account the form follows a nudge; connect anyway.
  await waitForText(page, "Connect without a Corvanta account?");
  await page.click("::-p-text(Connect anyway)");
  const fill = async (label: string, value: string) => {
    const field = await page.waitForSelector(`input[aria-label="${label}"]`);
    await field?.click({ count: 3 });
    await field?.type(value);
  };
  await fill("Email", ADDRESS);
  await fill("Username", USER);
  await fill("Password", "pass");
  await fill("IMAP Server", "127.0.0.1");
  await page.$eval('input[aria-label="IMAP Port"]', (input) => ((input as HTMLInputElement).value = ""));
  await fill("IMAP Port", String(dovecot.port));
  await fill("SMTP Server", "127.0.0.1");
  const tls = await page.$('[aria-label="TLS"]');
  if ((await tls?.evaluate((node) => node.getAttribute("aria-checked"))) === "true") await tls?.click();
  await page.focus('input[aria-label="Password"]');
  await page.keyboard.press("Enter");
  await page.waitForSelector('[data-testid="inbox-shell"]', { timeout: 30_000 });
  await declineFirstAccountPrompt(page);
}

/** Messages of INBOX on the server, by subject. */
function serverSubjects(mailbox: string): string {
  return execFileSync(
    "doveadm",
    ["-c", dovecot.config, "fetch", "-u", USER, "hdr.subject", "mailbox", mailbox, "all"],
    {
      encoding: "utf8",
    },
  );
}

async function untilServer(read: () => boolean, what: string): Promise<void> {
  const deadline = Date.now() + 20_000;
  while (!read()) {
    if (Date.now() > deadline) throw new Error(`the server never showed ${what}`);
    await new Promise((settle) => setTimeout(settle, 200));
  }
}

describe("the message list on a real inbox", () => {
  it("files the inbox under date separators on the page's clock, with exact header counts", async () => {
    expect(await app.page.evaluate(() => new Date().toISOString())).toMatch(/^2026-03-18T10:0/);
    await connectImap(app.page);
    // The session that added the account lists its inbox; no restart in between.
    const { page } = app;
    await waitForText(page, "Old newsletter");
    expect(await separators(page)).toEqual([
      "TODAY",
      "YESTERDAY",
      "THIS WEEK",
      "LAST WEEK",
      "THIS MONTH",
      "LAST MONTH",
      "NOVEMBER 2025",
    ]);
    expect(await countLine(page)).toBe("9 messages · 9 unread");
    await bothThemes(page, "buckets");
  });

  it("expands a thread of three in place", async () => {
    const { page } = app;
    const thread = `${LIST} [role="option"][aria-expanded]`;
    await page.waitForSelector(thread);
    expect(await page.$eval(thread, (row) => row.textContent)).toContain("(3)");
    expect(await page.$eval(thread, (row) => row.querySelector("button")?.textContent)).toBe("▸");
    await page.click(`${thread} button[aria-label="Expand thread"]`);
    await waitFor(
      page,
      "the thread expanding",
      `document.querySelector('${thread}')?.getAttribute("aria-expanded") === "true"`,
    );
    expect(await page.$eval(thread, (row) => row.querySelector("button")?.textContent)).toBe("▾");
    await shot(page, "thread-expanded");
    await page.click(`${thread} button[aria-label="Collapse thread"]`);
  });

  it("reverses rows and separators when sorted oldest first", async () => {
    const { page } = app;
    await page.click('button[aria-label="Sort oldest first"]');
    await page.waitForSelector('button[aria-label="Sort newest first"]');
    expect(await separators(page)).toEqual([
      "NOVEMBER 2025",
      "LAST MONTH",
      "THIS MONTH",
      "LAST WEEK",
      "THIS WEEK",
      "YESTERDAY",
      "TODAY",
    ]);
    await page.click('button[aria-label="Sort newest first"]');
  });

  it("shows drawn quick actions beside, not over, the hovered row's text", async () => {
    const { page } = app;
    await page.hover(rowSelector("Garden club"));
    const trash = await page.waitForSelector(
      `${rowSelector("Garden club")} button[aria-label="Move message to trash"]`,
    );
    expect(await trash?.evaluate((button) => button.querySelector("svg") !== null)).toBe(true);
    const overlaps = await page.$eval(rowSelector("Garden club"), (row) => {
      const actions = row
        .querySelector('button[aria-label="Archive message"]')
        ?.parentElement?.getBoundingClientRect();
      if (!actions) return null;
      // Every text run of the row ends before the actions begin, or lies above them.
      return [...row.querySelectorAll("span")]
        .filter((span) => span.children.length === 0 && (span.textContent ?? "").trim() !== "")
        .map((span) => span.getBoundingClientRect())
        .some(
          (box) =>
            box.right > actions.left &&
            box.left < actions.right &&
            box.bottom > actions.top &&
            box.top < actions.bottom,
        );
    });
    expect(overlaps).toBe(false);
    await bothThemes(page, "hover");
  });

  it("archives a row on the server with an 80 px wheel swipe, and not with 40 px", async () => {
    const { page } = app;
    await page.$eval(LIST, (list) => {
      // A 500 px list: the pointer commits the short swipe from 72 px.
      Object.assign((list.closest("section") as HTMLElement).style, { flex: "0 0 500px", width: "500px" });
    });
    const wheel = async (subject: string, total: number) => {
      const box = await (await page.$(rowSelector(subject)))?.boundingBox();
      if (!box) throw new Error(`no row ${subject}`);
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      // Two notches at most: the recogniser ends a gesture after 120 ms without a wheel event.
      for (let sent = 0; sent < total; sent += 40) await page.mouse.wheel({ deltaX: 40 });
      // The row still shows its panel while the gesture ends and it slides back.
      if (total > 40) await shot(page, "swipe");
      await new Promise((settle) => setTimeout(settle, 400));
    };
    await wheel("Rent receipt", 40);
    expect(await page.$(rowSelector("Rent receipt"))).not.toBeNull();
    expect(serverSubjects("INBOX")).toContain("Rent receipt");
    await wheel("February report", 80);
    await untilServer(() => serverSubjects("Archive").includes("February report"), "the archived message");
    expect(serverSubjects("INBOX")).not.toContain("February report");
    expect(serverSubjects("INBOX")).toContain("Rent receipt");
    await waitFor(page, "the row leaving", `!document.querySelector('${rowSelector("February report")}')`);
    await shot(page, "swiped");
    await page.$eval(LIST, (list) => {
      Object.assign((list.closest("section") as HTMLElement).style, { flex: "", width: "" });
    });
  });

  it("narrows by the filter bar, with drawn glyphs, and Escape relaxes it step by step", async () => {
    const { page } = app;
    await page.keyboard.down("Control");
    await page.keyboard.down("Shift");
    await page.keyboard.press("k");
    await page.keyboard.up("Shift");
    await page.keyboard.up("Control");
    await page.waitForSelector('input[aria-label="Quick filter query"]');
    expect(await page.evaluate(() => document.activeElement?.getAttribute("aria-label"))).toBe(
      "Quick filter query",
    );
    expect(
      await page.$eval('button[aria-label="Unread"]', (button) => button.querySelector("svg") !== null),
    ).toBe(true);
    const before = await countLine(page);
    await page.keyboard.type("garden");
    await page.click('button[aria-label="Unread"]');
    await waitFor(
      page,
      "the list narrowing",
      `document.querySelectorAll('${LIST} [role="option"]').length === 1`,
    );
    expect(await countLine(page)).toBe("1 message · 1 unread");
    await bothThemes(page, "filter");
    await page.focus('input[aria-label="Quick filter query"]');
    await page.keyboard.press("Escape");
    expect(
      await page.$eval('button[aria-label="Unread"]', (button) => button.getAttribute("aria-pressed")),
    ).toBe("false");
    await page.keyboard.press("Escape");
    await waitFor(
      page,
      "the text clearing",
      `document.querySelector('input[aria-label="Quick filter query"]')?.value === ""`,
    );
    await page.keyboard.press("Escape");
    await waitFor(
      page,
      "the bar hiding",
      `!document.querySelector('input[aria-label="Quick filter query"]')`,
    );
    expect(await countLine(page)).toBe(before);
  });

  it("drags a message towards a folder and shows the drag card, then Escape puts it back", async () => {
    const { page } = app;
    const box = await (await page.$(rowSelector("Invoice 2031")))?.boundingBox();
    if (!box) throw new Error("no row");
    await page.mouse.move(box.x + 60, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + 64, box.y + box.height / 2 + 2);
    await page.mouse.move(box.x + 90, box.y + box.height / 2 + 30, { steps: 5 });
    await page.waitForSelector('[data-testid="email-drag-ghost"]', { timeout: 5_000 });
    await shot(page, "drag");
    await page.keyboard.press("Escape");
    await page.mouse.up();
    await waitFor(
      page,
      "the drag card leaving",
      `!document.querySelector('[data-testid="email-drag-ghost"]')`,
    );
    expect(serverSubjects("INBOX")).toContain("Invoice 2031");
  });
});
