// The message list in the real application over an inbox of 10,000 and then
// 100,000 stored envelopes (threads of three): launch to the first painted row,
// then a wheel scroll through 5,000 rows at 60 Hz, or to the list's end where it
// holds fewer: frames over 25 ms (a dropped frame), long tasks, and the most
// rows in the DOM at once, and the frames in which a further page arrived; then opening the inbox
// again from another view, to its first painted row; last, 1,000 rows scrolled again under a
// performance trace: each frame's style, layout, paint and script time, and the elements
// restyled and objects laid out, counts a loaded machine leaves alone, with the elements and
// text nodes of a rendered row. Aims: first row under
// 1 s at 100,000; no dropped frame or long task; a bounded DOM; folder open to first painted
// row under 100 ms.
import { join } from "node:path";

import type { Page } from "puppeteer-core";
import { afterAll, beforeAll, it } from "vitest";

import { type DovecotPeer, type TestPki } from "../../desktop-shared/src/testing/loopbackPeers";
import { hostBridgeModulePath, invokeScript, type RunningApp } from "../../e2e/support/app";
import { launchAppWithKeyring } from "../../e2e/support/dbusSession";
import { startMailPeers, stopMailPeers } from "../../e2e/support/mailPeers";
import { type SecretServiceSession } from "../../e2e/support/secretService";
import { type Display } from "../../e2e/support/xvfb";
import { traceBreakdown, type TraceBreakdown } from "./traceBreakdown";

const USER = "bench";
const ROWS_SCROLLED = 5_000;
const ROW_PX = 72;
// Received within the last 30 days, the window the store keeps by default: older
// mail would be swept out by the store's retention while the bench scrolls.
const NEWEST_RECEIVED_AT = Date.now() - 60_000;
const RECEIVED_EVERY_MS = 20_000;

let display: Display;
let secrets: SecretServiceSession;
let pki: TestPki;
let dovecot: DovecotPeer;
let dataRoot: string;
let app: RunningApp;

const launch = (): Promise<RunningApp> => launchAppWithKeyring(display.name, dataRoot, secrets.bus);

async function call<T>(page: Page, command: string, args: unknown): Promise<T> {
  const answer = (await page.evaluate(invokeScript(hostBridgeModulePath(), command, args))) as {
    ok?: T;
    err?: unknown;
  };
  if (answer.err !== undefined) throw new Error(`${command}: ${String(answer.err)}`);
  return answer.ok as T;
}

async function sql(page: Page, command: "db_query" | "db_exec", text: string): Promise<unknown> {
  const dataDir = await call<string>(page, "corvanta_data_path", { filename: "" });
  return call(page, command, { path: join(dataDir, "corvanta.db"), sql: text, params: [] });
}

beforeAll(async () => {
  ({ display, secrets, pki, dovecot, dataRoot } = await startMailPeers());
  dovecot.deliver(USER, "From: a@example.test\r\nSubject: seed\r\n\r\nx\r\n");
  app = await launch();
  const { page } = app;
  await page.waitForSelector('button[aria-label="Sign in with IMAP"]', { timeout: 60_000 });
  await page.click('button[aria-label="Sign in with IMAP"]');
  await (await page.waitForSelector("::-p-text(Connect anyway)", { timeout: 30_000 }))?.click();
  for (const [label, value] of [
    ["Email", `${USER}@example.test`],
    ["Username", USER],
    ["Password", "pass"],
    ["IMAP Server", "127.0.0.1"],
    ["SMTP Server", "127.0.0.1"],
  ] as const) {
    await (await page.waitForSelector(`input[aria-label="${label}"]`))?.type(value);
  }
  const port = await page.$('input[aria-label="IMAP Port"]');
  await port?.click({ count: 3 });
  await port?.type(String(dovecot.port));
  const tls = await page.$('[aria-label="TLS"]');
  if ((await tls?.evaluate((node) => node.getAttribute("aria-checked"))) === "true") await tls?.click();
  await page.focus('input[aria-label="Password"]');
  await page.keyboard.press("Enter");
  await page.waitForSelector('[data-testid="inbox-shell"]', { timeout: 60_000 });
}, 180_000);

afterAll(() => stopMailPeers({ app, dovecot, secrets, display, pki, dataRoot }));

/** Tops the account's INBOX up to `total` envelopes, newest first by received time. */
async function fillInbox(page: Page, total: number): Promise<void> {
  const [{ n } = { n: 0 }] = (await sql(page, "db_query", "SELECT count(*) AS n FROM emails")) as {
    n: number;
  }[];
  const from = n;
  await sql(
    page,
    "db_exec",
    `WITH RECURSIVE k(i) AS (SELECT ${from} UNION ALL SELECT i + 1 FROM k WHERE i + 1 < ${total})
     INSERT INTO emails (account_id, id, thread_id, message_id, from_json, subject, preview, received_at, sent_at, last_synced_at, is_read)
     SELECT (SELECT id FROM accounts LIMIT 1), 'bench-' || i, 'thread-' || (i / 3), '<bench-' || i || '@x>',
            '{"email":"sender' || (i % 97) || '@example.test","name":"Sender ' || (i % 97) || '"}',
            'Subject number ' || i, 'A short preview of message ' || i,
            ${NEWEST_RECEIVED_AT} - i * ${RECEIVED_EVERY_MS}, ${NEWEST_RECEIVED_AT} - i * ${RECEIVED_EVERY_MS}, 0, i % 4 = 0
     FROM k`,
  );
  await sql(
    page,
    "db_exec",
    `INSERT OR IGNORE INTO email_mailboxes (account_id, email_id, mailbox_id)
     SELECT account_id, id, 'INBOX' FROM emails WHERE id LIKE 'bench-%'`,
  );
  // The account keeps a window as large as its inbox: with the default of 250 the
  // store's clean-up would trim the seeded envelopes half a minute after launch.
  await sql(
    page,
    "db_exec",
    `UPDATE accounts SET settings_json = json_set(coalesce(settings_json, '{}'), '$.windowSize', ${total})`,
  );
  // The folder's id index, as a folder walk leaves it: the list orders its rows by it.
  await sql(
    page,
    "db_exec",
    `INSERT OR IGNORE INTO folder_id_index (account_id, mailbox_id, email_id, sort_received_at, observed_at)
     SELECT account_id, 'INBOX', id, received_at, 0 FROM emails WHERE id LIKE 'bench-%'`,
  );
}

interface ScrollFigures {
  framesOver25ms: number;
  frames: number;
  worstFrameMs: number;
  longTasks: number;
  longestTaskMs: number;
  maxDomRows: number;
  rowsReached: number;
  /** The list's whole height in rows: a small inbox in threads has fewer rows than the scroll asks for. */
  rowsInList: number;
  /** Frames in which a further page's rows arrived (the list grew), and what the worst of them cost. */
  pageIns: number;
  pageInFrameMedianMs: number;
  pageInFrameWorstMs: number;
}

/**
 * Wheel-scrolls the list by `rows` rows at 60 Hz inside the page and reports
 * what the frames cost. Each frame moves the list itself, so every frame
 * scrolls the same, and hands the page the wheel event that moved it, which
 * the page counts as the user at work, as it counts a real wheel.
 */
function scrollInPage(page: Page, rows: number): Promise<ScrollFigures> {
  return page.evaluate(
    (rowCount: number, rowPx: number) =>
      new Promise<ScrollFigures>((done) => {
        const list = document.querySelector('[role="listbox"][aria-label="Messages"]') as HTMLElement;
        const tasks: number[] = [];
        const observer = new PerformanceObserver((entries) => {
          for (const entry of entries.getEntries()) tasks.push(entry.duration);
        });
        observer.observe({ entryTypes: ["longtask"] });
        // Four rows a frame: 5,000 rows in about 21 s; pages are read in as the end comes near.
        const step = 4 * rowPx;
        // Stops after 40 s of frames, or 60 s of time when frames are long, when paging
        // cannot keep up; `rowsReached` says how far it got.
        const frameLimit = 2_400;
        const endBy = performance.now() + 60_000;
        let last = performance.now();
        const frames: number[] = [];
        let maxDomRows = 0;
        // A second of frames at the bottom with nothing more to load: the list holds fewer rows.
        let framesAtEnd = 0;
        // A frame that ends with a taller list is the one that took a page in.
        const pageInFrames: number[] = [];
        let height = list.scrollHeight;
        const tick = (now: number) => {
          frames.push(now - last);
          last = now;
          if (list.scrollHeight > height && frames.length > 1)
            pageInFrames.push(frames[frames.length - 1] ?? 0);
          height = list.scrollHeight;
          maxDomRows = Math.max(maxDomRows, list.querySelectorAll('[role="option"]').length);
          const atBottom = list.scrollTop + list.clientHeight >= list.scrollHeight - 1;
          const loading = list.textContent?.includes("Loading more messages") ?? false;
          framesAtEnd = atBottom && !loading ? framesAtEnd + 1 : 0;
          if (
            list.scrollTop >= rowCount * rowPx ||
            frames.length >= frameLimit ||
            now > endBy ||
            framesAtEnd >= 60
          ) {
            observer.disconnect();
            const pageIns = [...pageInFrames].sort((a, b) => a - b);
            done({
              pageIns: pageIns.length,
              pageInFrameMedianMs: Math.round(pageIns[Math.floor((pageIns.length - 1) / 2)] ?? 0),
              pageInFrameWorstMs: Math.round(pageIns.at(-1) ?? 0),
              framesOver25ms: frames.filter((ms) => ms > 16.7 * 1.5).length,
              frames: frames.length,
              worstFrameMs: Math.round(Math.max(...frames)),
              longTasks: tasks.length,
              longestTaskMs: Math.round(Math.max(0, ...tasks)),
              maxDomRows,
              rowsReached: Math.floor(list.scrollTop / rowPx),
              rowsInList:
                list.querySelectorAll('[role="option"]').length > 0
                  ? Math.round(list.scrollHeight / rowPx)
                  : 0,
            });
            return;
          }
          // As a wheel scrolls: its event over the list, then the list moved by its step.
          list.dispatchEvent(new WheelEvent("wheel", { deltaY: step, bubbles: true, cancelable: true }));
          list.scrollTop += step;
          requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
      }),
    rows,
    ROW_PX,
  );
}

interface FolderOpenFigures {
  /** From the click on the folder to its first row in the DOM, and to the frame after the one that painted it. */
  folderOpenToFirstRowMs: number[];
  folderOpenToFirstPaintMs: number[];
}

const LIST_ROW = '[role="listbox"][aria-label="Messages"] [role="option"]';
const OPENS = 5;

/**
 * Opens another view and then the inbox again, `OPENS` times: the time from the
 * inbox's click to its first row, and to the frame after that row was painted.
 */
async function folderOpens(page: Page): Promise<FolderOpenFigures> {
  const figures: FolderOpenFigures = { folderOpenToFirstRowMs: [], folderOpenToFirstPaintMs: [] };
  for (let run = 0; run < OPENS; run++) {
    await (await page.waitForSelector('aside[aria-label="Sidebar"] ::-p-text(Favorites)'))?.click();
    await page.waitForFunction((row) => document.querySelector(row) === null, { timeout: 30_000 }, LIST_ROW);
    const timing = await page.evaluate(
      (row) =>
        new Promise<{ rowMs: number; paintMs: number }>((done) => {
          const inbox = document.querySelector(
            'aside[aria-label="Sidebar"] [role="treeitem"][aria-label="INBOX"]',
          ) as HTMLElement;
          const started = performance.now();
          const painted = (rowMs: number) =>
            // The second frame's callback runs once the first frame holding the row has been drawn.
            requestAnimationFrame(() =>
              requestAnimationFrame(() => done({ rowMs, paintMs: performance.now() - started })),
            );
          const observer = new MutationObserver(() => {
            if (!document.querySelector(row)) return;
            observer.disconnect();
            painted(performance.now() - started);
          });
          observer.observe(document.body, { childList: true, subtree: true });
          inbox.click();
        }),
      LIST_ROW,
    );
    figures.folderOpenToFirstRowMs.push(Math.round(timing.rowMs));
    figures.folderOpenToFirstPaintMs.push(Math.round(timing.paintMs));
  }
  return figures;
}

const TRACED_ROWS = 1_000;

/**
 * Scrolls `TRACED_ROWS` rows again from the top under a performance trace and
 * gives what the main thread spent on them; the trace's own cost stays out of
 * the untraced figures above.
 */
async function tracedScroll(page: Page): Promise<TraceBreakdown> {
  await page.evaluate(() => {
    const list = document.querySelector('[role="listbox"][aria-label="Messages"]') as HTMLElement;
    list.scrollTop = 0;
  });
  await page.tracing.start({
    categories: ["devtools.timeline", "v8", "disabled-by-default-devtools.timeline"],
  });
  const { frames } = await scrollInPage(page, TRACED_ROWS);
  const trace = await page.tracing.stop();
  const { traceEvents } = JSON.parse(Buffer.from(trace ?? new Uint8Array()).toString("utf8")) as {
    traceEvents: Parameters<typeof traceBreakdown>[0];
  };
  return traceBreakdown(traceEvents, frames);
}

interface RowWeight {
  /** Elements and text nodes in a rendered message or thread row, with its place in the list; separators aside. */
  elementsPerRow: number;
  textNodesPerRow: number;
}

/** What each rendered row costs the engine in nodes, where the list now stands. */
function rowWeight(page: Page): Promise<RowWeight> {
  return page.evaluate((list) => {
    const rows = [...document.querySelectorAll(`${list} [data-key]`)].filter((slot) =>
      slot.querySelector('[role="option"]'),
    );
    const texts = (slot: Element) => {
      const walker = document.createTreeWalker(slot, NodeFilter.SHOW_TEXT);
      let count = 0;
      while (walker.nextNode()) count++;
      return count;
    };
    const mean = (count: (slot: Element) => number) =>
      Math.round((rows.reduce((sum, slot) => sum + count(slot), 0) / Math.max(1, rows.length)) * 10) / 10;
    return {
      elementsPerRow: mean((slot) => slot.querySelectorAll("*").length + 1),
      textNodesPerRow: mean(texts),
    };
  }, '[role="listbox"][aria-label="Messages"]');
}

const median = (values: readonly number[]) =>
  [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];

it("start to first row, then 5,000 rows of scrolling, at 10,000 and 100,000 envelopes", async () => {
  for (const size of [10_000, 100_000]) {
    await fillInbox(app.page, size);
    await app.stop();
    const started = Date.now();
    app = await launch();
    await app.page.waitForSelector('[role="listbox"][aria-label="Messages"] [role="option"]', {
      timeout: 120_000,
    });
    const launchToFirstRowMs = Date.now() - started;
    const figures = await scrollInPage(app.page, ROWS_SCROLLED);
    const opens = await folderOpens(app.page);
    const traced = await tracedScroll(app.page);
    const weight = await rowWeight(app.page);
    console.log(
      JSON.stringify({
        name: "message list in the application",
        envelopes: size,
        launchToFirstRowMs,
        ...figures,
        folderOpenToFirstRowMedianMs: median(opens.folderOpenToFirstRowMs),
        folderOpenToFirstPaintMedianMs: median(opens.folderOpenToFirstPaintMs),
        ...opens,
        traced,
        ...weight,
      }),
    );
  }
});
