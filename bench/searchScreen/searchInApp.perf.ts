// The search screen in the real application over 100,000 stored messages of
// the search benchmark's corpus: for six kinds of query, the time from the
// search's debounce firing to the first result row painted, median and 95th
// percentile, beside the query's own time in the page (index and hydration).
// Aim: first results painted under 100 ms.
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";

import type { Page } from "puppeteer-core";
import { afterAll, beforeAll, it } from "vitest";

import { type DovecotPeer, type TestPki } from "../../desktop-shared/src/testing/loopbackPeers";
import { type RunningApp } from "../../e2e/support/app";
import { launchAppWithKeyring } from "../../e2e/support/dbusSession";
import { startMailPeers, stopMailPeers } from "../../e2e/support/mailPeers";
import { callHost } from "../../e2e/support/hostCalls";
import { signInWithImap } from "../../e2e/support/imapSignIn";
import { type SecretServiceSession } from "../../e2e/support/secretService";
import { type Display } from "../../e2e/support/xvfb";
import { corpusMail } from "../search/corpusMail";

/** A smaller count (CORVANTA_SEARCH_SCREEN_MESSAGES) serves a quick trial run. */
const MESSAGES = Number(process.env.CORVANTA_SEARCH_SCREEN_MESSAGES ?? 100_000);
const USER = "bench";
const WARM_UP = 2;
const REPETITIONS = 12;
const INSERT_CHUNK = 200;
/** The per-account ceiling the janitor holds the store to. */
const MESSAGE_CEILING = 50_000;
/** The thread index fills at once; the message index follows in the background scheduler's idle time. */
const INDEX_WAIT_MS = 300_000;
/**
 * The generated corpus is kept here between runs, beside the build (whose
 * folder a clean removes): generating it takes longer than the benchmark.
 */
const CACHE_DIR = resolve(import.meta.dirname, "../../build/bench-cache/search-screen");

const QUERIES: [name: string, query: string][] = [
  ["rare word", "zürich"],
  ["common word", "thanks"],
  ["from:", "from:okafor"],
  ["phrase", '"budget review"'],
  ["prefix", "migrat"],
  ["is:unread", "is:unread"],
];

type StoredRow = [
  id: string,
  threadId: string,
  messageId: string,
  from: string,
  to: string,
  subject: string,
  preview: string,
  receivedAt: number,
  isRead: number,
  isStarred: number,
  body: string,
];

let display: Display;
let secrets: SecretServiceSession;
let pki: TestPki;
let dovecot: DovecotPeer;
let dataRoot: string;
let app: RunningApp;

const launch = () => launchAppWithKeyring(display.name, dataRoot, secrets.bus);

async function corpusRows(): Promise<StoredRow[]> {
  const file = join(CACHE_DIR, `corpus-v2-${MESSAGES}.json`);
  if (existsSync(file)) return JSON.parse(readFileSync(file, "utf8")) as StoredRow[];
  const rows = (await corpusMail(MESSAGES)).map(({ email, bodyText }): StoredRow => [
    email.id,
    email.threadId,
    email.messageId ?? `<${email.id}@bench>`,
    JSON.stringify(email.from),
    JSON.stringify(email.to),
    email.subject,
    email.preview,
    email.receivedAt,
    email.isRead ? 1 : 0,
    email.isStarred ? 1 : 0,
    bodyText,
  ]);
  mkdirSync(CACHE_DIR, { recursive: true });
  writeFileSync(file, JSON.stringify(rows));
  return rows;
}

async function storePath(page: Page, file: string): Promise<string> {
  return join(await callHost<string>(page, "corvanta_data_path", { filename: "" }), file);
}

const sql = async <T>(page: Page, file: string, text: string, params: unknown[] = []): Promise<T[]> =>
  callHost<T[]>(page, "db_query", { path: await storePath(page, file), sql: text, params });

const exec = async (page: Page, text: string, params: unknown[], file = "corvanta.db") =>
  callHost(page, "db_exec", { path: await storePath(page, file), sql: text, params });

/** The corpus as a synchronisation leaves it: envelopes in INBOX with their bodies. */
async function fillStore(page: Page, rows: readonly StoredRow[]): Promise<void> {
  const [account] = await sql<{ id: string }>(page, "corvanta.db", "SELECT id FROM accounts LIMIT 1");
  if (!account) throw new Error("no account was stored");
  // The window of a new account (250) would have the janitor delete nearly all
  // of the corpus; the account's 50,000-message ceiling still applies.
  await exec(
    page,
    "UPDATE accounts SET settings_json = json_set(settings_json, '$.windowSize', ?) WHERE id = ?",
    [rows.length * 2, account.id],
  );
  const placeholders = (n: number, width: number) =>
    Array.from({ length: n }, () => `(${Array(width).fill("?").join(", ")})`).join(", ");
  for (let at = 0; at < rows.length; at += INSERT_CHUNK) {
    const chunk = rows.slice(at, at + INSERT_CHUNK);
    await exec(
      page,
      `INSERT INTO emails (account_id, id, thread_id, message_id, from_json, to_json, subject, preview,
         received_at, sent_at, last_synced_at, is_read, is_starred, body_hydrated)
       VALUES ${placeholders(chunk.length, 14)}`,
      chunk.flatMap((r) => [
        account.id,
        r[0],
        r[1],
        r[2],
        r[3],
        r[4],
        r[5],
        r[6],
        r[7],
        r[7],
        0,
        r[8],
        r[9],
        1,
      ]),
    );
    await exec(
      page,
      `INSERT INTO email_mailboxes (account_id, email_id, mailbox_id) VALUES ${placeholders(chunk.length, 3)}`,
      chunk.flatMap((r) => [account.id, r[0], "INBOX"]),
    );
    await exec(
      page,
      `INSERT INTO email_bodies (account_id, email_id, body_text, body_html) VALUES ${placeholders(chunk.length, 4)}`,
      chunk.flatMap((r) => [account.id, r[0], r[10], ""]),
    );
  }
}

/**
 * The corpus was stored behind the application's back, so no change event
 * told the message index of it, and the index's progress, saved by the
 * first launch's pass over the seed message, says the pass is complete. It
 * is forgotten, so the next launch indexes the stored mail as it does mail
 * stored before indexing began.
 */
async function forgetMessageIndexProgress(page: Page): Promise<void> {
  await exec(page, "DELETE FROM search_index_state", [], "corvanta-search.db");
}

/**
 * Waits for both indexes to hold the stored mail: every stored thread, and
 * the envelopes pass, which takes the bodies already stored with it (the
 * bodies pass starts on the launch after). The store's message ceiling
 * trims the oldest mail some seconds after launch, so the threads to wait
 * for are counted anew each time. Answers what they held when the wait ended.
 */
async function waitForIndexes(page: Page, rowCount: number): Promise<Record<string, unknown>> {
  const started = Date.now();
  let figures: Record<string, unknown> = {};
  let lastReport = started;
  let threadIndexSeconds: number | null = null;
  let longestRoundTripMs = 0;
  while (Date.now() - started < INDEX_WAIT_MS) {
    const roundTrip = performance.now();
    await callHost(page, "corvanta_data_path", { filename: "" });
    longestRoundTripMs = Math.max(longestRoundTripMs, Math.round(performance.now() - roundTrip));
    // A thread the clean-up emptied keeps its row until the indexer's turn
    // comes; queries timed before then find it and then find no message.
    const [indexedThreads] = await sql<{ n: number; threads: number; stale: number }>(
      page,
      "corvanta.db",
      `SELECT (SELECT count(*) FROM thread_search_versions) AS n,
         (SELECT count(*) FROM (SELECT DISTINCT account_id, thread_id FROM emails)) AS threads,
         (SELECT count(*) FROM thread_search_versions v WHERE NOT EXISTS (
            SELECT 1 FROM emails e WHERE e.account_id = v.account_id AND e.thread_id = v.thread_id)) AS stale`,
    );
    const threads = indexedThreads?.threads ?? Infinity;
    const state = await sql<{ envelopes: number; bodies: number }>(
      page,
      "corvanta-search.db",
      "SELECT envelopes_pass_complete AS envelopes, bodies_pass_complete AS bodies FROM search_index_state",
    ).catch(() => []);
    if (threadIndexSeconds === null && (indexedThreads?.n ?? 0) >= threads) {
      threadIndexSeconds = Math.round((Date.now() - started) / 1000);
    }
    figures = {
      threadsIndexed: indexedThreads?.n ?? 0,
      threadsStored: threads,
      staleThreads: indexedThreads?.stale ?? 0,
      threadIndexSeconds,
      // A hidden page's timers are throttled, and the backfills yield through timers.
      pageVisibility: await page.evaluate(() => document.visibilityState),
      envelopesPassComplete: state.some((s) => s.envelopes === 1),
      bodiesPassComplete: state.some((s) => s.bodies === 1),
      indexWaitSeconds: Math.round((Date.now() - started) / 1000),
      // The host's answer to a no-op, which waits behind whatever holds the page or the host.
      longestRoundTripMs,
      janitorSweeps: await page.evaluate(() =>
        performance.getEntriesByName("corvanta.janitor.sweep").map((entry) => ({
          startSeconds: Math.round(entry.startTime / 1000),
          durationMs: Math.round(entry.duration),
          emailsDeleted: ((entry as PerformanceMeasure).detail as { emailsDeleted?: number }).emailsDeleted,
        })),
      ),
    };
    // Past the ceiling, queries wait for the clean-up's sweep, which would otherwise run beneath them.
    const swept = rowCount <= MESSAGE_CEILING || (figures.janitorSweeps as unknown[]).length > 0;
    const current = (indexedThreads?.n ?? 0) >= threads && indexedThreads?.stale === 0;
    if (current && figures.envelopesPassComplete && swept) return figures;
    if (Date.now() - lastReport > 30_000) {
      console.log(`[bench] indexes so far: ${JSON.stringify(figures)}`);
      lastReport = Date.now();
    }
    await new Promise((settle) => setTimeout(settle, 2_000));
  }
  return figures;
}

interface RunFigures {
  paintMs: number;
  queryMs: number;
  results: number;
}

/**
 * One query typed into the field as a whole (after the field was cleared and
 * the list went back), timed inside the page: the query's performance entry
 * starts when the debounce fires; the first frame after its first row is in
 * the document is the paint.
 */
function runOnce(page: Page, query: string): Promise<RunFigures> {
  return page.evaluate(
    (text: string) =>
      new Promise<RunFigures>((done, fail) => {
        const field = document.querySelector('input[aria-label="Search mail"]') as HTMLInputElement;
        const setValue = (value: string) => {
          Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set?.call(field, value);
          field.dispatchEvent(new Event("input", { bubbles: true }));
        };
        const entries = () => performance.getEntriesByName("corvanta.search.query");
        setValue("");
        const before = entries().length;
        const deadline = performance.now() + 30_000;
        const waitForList = () => {
          if (document.querySelector('[aria-label="Search results"]')) {
            requestAnimationFrame(waitForList);
            return;
          }
          setValue(text);
          requestAnimationFrame(waitForRow);
        };
        const waitForRow = () => {
          if (performance.now() > deadline) return fail(new Error(`no rows for ${text}`));
          const entry = entries()[before];
          const row = document.querySelector('[aria-label="Search results"] [role="option"]');
          const settledEmpty = entry && (entry as PerformanceMeasure).detail?.results === 0;
          if (!entry || (!row && !settledEmpty)) {
            requestAnimationFrame(waitForRow);
            return;
          }
          requestAnimationFrame((paintedAt) =>
            done({
              paintMs: paintedAt - entry.startTime,
              queryMs: entry.duration,
              results: ((entry as PerformanceMeasure).detail as { results: number }).results,
            }),
          );
        };
        waitForList();
      }),
    query,
  );
}

function percentile(values: readonly number[], fraction: number): number {
  const ordered = [...values].sort((a, b) => a - b);
  return ordered[Math.min(ordered.length - 1, Math.round(fraction * (ordered.length - 1)))] ?? 0;
}

const figures = (values: readonly number[]) => ({
  medianMs: Math.round(percentile(values, 0.5) * 10) / 10,
  p95Ms: Math.round(percentile(values, 0.95) * 10) / 10,
});

beforeAll(async () => {
  ({ display, secrets, pki, dovecot, dataRoot } = await startMailPeers());
  dovecot.deliver(USER, "From: a@example.test\r\nSubject: seed\r\n\r\nx\r\n");
  app = await launch();
  await signInWithImap(app.page, {
    address: `${USER}@example.test`,
    user: USER,
    password: "pass",
    port: dovecot.port,
  });
  await app.page.waitForSelector('[data-testid="inbox-shell"]', { timeout: 60_000 });
}, 300_000);

afterAll(() => stopMailPeers({ app, dovecot, secrets, display, pki, dataRoot }));

const benchStarted = Date.now();
/** Where the run is, on the bench's output: a run that stalls shows where. */
const phase = (name: string) =>
  console.log(`[bench] ${Math.round((Date.now() - benchStarted) / 1000)} s: ${name}`);

it("first results painted after the debounce, at 100,000 messages", async () => {
  const rows = await corpusRows();
  phase("corpus ready");
  await fillStore(app.page, rows);
  await forgetMessageIndexProgress(app.page);
  phase("store filled");
  await app.stop();
  app = await launch();
  const { page } = app;
  phase("relaunched");
  // The search subsystem indexes the accounts loaded when it starts: the inbox first.
  await page.waitForSelector('[role="listbox"][aria-label="Messages"] [role="option"]', { timeout: 120_000 });
  phase("first inbox row");
  // The first query starts the search subsystem, which then indexes the stored mail.
  await runOnce(page, "seed").catch(() => undefined);
  phase("search started");
  const index = await waitForIndexes(page, rows.length);
  console.log(JSON.stringify({ name: "search screen indexes", messages: rows.length, ...index }));
  for (const [name, query] of QUERIES) {
    const runs: RunFigures[] = [];
    for (let i = 0; i < WARM_UP + REPETITIONS; i++) {
      const run = await runOnce(page, query);
      if (i >= WARM_UP) runs.push(run);
    }
    console.log(
      JSON.stringify({
        name: `search screen: ${name}`,
        query,
        messages: rows.length,
        results: runs[0]?.results ?? 0,
        firstResultsPainted: figures(runs.map((run) => run.paintMs)),
        queryInPage: figures(runs.map((run) => run.queryMs)),
      }),
    );
  }
});
