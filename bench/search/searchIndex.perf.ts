// The search index over 100,000 messages of the shared corpus, through the
// real host (bridge harness): the time to index the mail store, then the
// median and 95th-percentile latency of ten representative queries, beside
// the same statements run by Python's sqlite3 on the same rows.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync, appendFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { it } from "vitest";

import { compileQuery } from "../../packages/core/src/search/compileQuery";
import { parseQuery } from "../../packages/core/src/search/queryParser";
import { Database } from "../../packages/database/src/database";
import { DesktopSqlPage } from "../../packages/database/src/drivers/desktopSqlDriver";
import type { DatabaseDriver, SqlValue } from "../../packages/database/src/drivers/types";
import { openDesktopSearchDatabase } from "../../packages/database/src/openSearchIndex";
import { IndexPageReads } from "../../packages/database/src/search/indexPageReads";
import { runSearchIndexPage, type SearchIndexPass } from "../../packages/database/src/search/searchBackfill";
import { registerSearchEngine, search } from "../../packages/database/src/search/searchEngine";
import { ResultMessageReads } from "../../packages/database/src/search/resultMessageReads";
import { SearchIndexer } from "../../packages/database/src/search/searchIndexer";
import { SearchRepo } from "../../packages/database/src/search/searchRepo";
import { runThreadSearchBackfill } from "../../packages/database/src/search/threadSearchBackfill";
import { ThreadSearchIndexer } from "../../packages/database/src/search/threadSearchIndexer";
import { ThreadSearchRepo } from "../../packages/database/src/search/threadSearchRepo";
import { HostHarness } from "../../desktop-shared/src/testing/hostHarness";
import { hydrateThreadSearchHits } from "../../packages/app-shell/src/screens/Inbox/GlobalSearch/hydrateThreadSearchHits";
import { ACCOUNT_ID, type CorpusMail, corpusMail } from "./corpusMail";

/** A smaller count (CORVANTA_SEARCH_BENCH_MESSAGES) serves a quick trial run. */
const MESSAGES = Number(process.env.CORVANTA_SEARCH_BENCH_MESSAGES ?? 100_000);
const COMMIT_CHUNK = 500;
const WARM_UP = 2;
const REPETITIONS = 15;
const KEY = `x'${"b7".repeat(32)}'`;

const QUERIES: [name: string, query: string][] = [
  ["rare word", "zürich"],
  ["common word", "thanks"],
  ["from:", "from:okafor"],
  ["subject phrase", 'subject:"budget review"'],
  ["date range", "after:2024-03-01 before:2024-04-01"],
  ["boolean", "(invoice OR contract) legal"],
  ["is:unread", "is:unread"],
  ["in:sent", "in:sent"],
  ["prefix", "migrat"],
  ["negation", "meeting -room"],
];

const THREAD_QUERIES: [name: string, query: string][] = [
  ["rare word", "zürich"],
  ["common word", "thanks"],
  ["prefix", "migrat"],
];

const seconds = (since: number) => (performance.now() - since) / 1000;
const rows = (n: number, width: number) =>
  Array.from({ length: n }, () => `(${Array.from({ length: width }, () => "?").join(", ")})`).join(", ");

function percentile(values: number[], fraction: number): number {
  const ordered = [...values].sort((a, b) => a - b);
  return ordered[Math.min(ordered.length - 1, Math.round(fraction * (ordered.length - 1)))] as number;
}

type Figures = { medianMs: number; p95Ms: number };

/**
 * Times the runs in turn, one of each per repetition, so a stretch where the
 * machine runs slower falls on all of them alike rather than on one.
 */
async function timedInTurn<K extends string>(
  runs: Record<K, () => Promise<unknown>>,
): Promise<Record<K, Figures>> {
  const entries = Object.entries(runs) as [K, () => Promise<unknown>][];
  for (let i = 0; i < WARM_UP; i++) for (const [, run] of entries) await run();
  const times = new Map<K, number[]>(entries.map(([name]) => [name, []]));
  for (let i = 0; i < REPETITIONS; i++) {
    for (const [name, run] of entries) {
      const start = performance.now();
      await run();
      times.get(name)?.push(performance.now() - start);
    }
  }
  const round = (ms: number) => Math.round(ms * 100) / 100;
  return Object.fromEntries(
    entries.map(([name]) => {
      const measured = times.get(name) ?? [];
      return [name, { medianMs: round(percentile(measured, 0.5)), p95Ms: round(percentile(measured, 0.95)) }];
    }),
  ) as Record<K, Figures>;
}

/**
 * The corpus stored as a synchronisation leaves it. The generated messages
 * live only in here, so the queries later run on a page that does not hold
 * the whole corpus in memory.
 */
async function buildMailStore(
  db: Database,
): Promise<{ messages: number; corpusSeconds: number; storeSeconds: number }> {
  const prepared = performance.now();
  const mails = await corpusMail(MESSAGES);
  const corpusSeconds = seconds(prepared);
  const built = performance.now();
  await storeMails(db, mails);
  return { messages: mails.length, corpusSeconds, storeSeconds: seconds(built) };
}

/** Envelopes with folders, then bodies and attachments. */
async function storeMails(db: Database, mails: readonly CorpusMail[]): Promise<void> {
  await db.driver.exec(
    "INSERT INTO accounts (id, provider, email, display_name, created_at, updated_at) VALUES (?, 'imap', 'me@example.org', 'Me', 1, 1)",
    [ACCOUNT_ID],
  );
  const folders: [id: string, role: string][] = [
    ["INBOX", "inbox"],
    ["Sent", "sent"],
  ];
  for (const [id, role] of folders) {
    await db.driver.exec("INSERT INTO mailboxes (account_id, id, name, role) VALUES (?, ?, ?, ?)", [
      ACCOUNT_ID,
      id,
      id,
      role,
    ]);
  }
  for (let at = 0; at < mails.length; at += COMMIT_CHUNK) {
    const chunk = mails.slice(at, at + COMMIT_CHUNK);
    await db.commitEnvelopes(
      ACCOUNT_ID,
      null,
      chunk.map((m) => m.email),
      chunk.map((m) => [m.folder]),
    );
  }
  // Bodies and attachment rows in bulk: the set-up, not what is measured.
  for (let at = 0; at < mails.length; at += COMMIT_CHUNK) {
    const chunk = mails.slice(at, at + COMMIT_CHUNK);
    await db.driver.transaction(async (tx) => {
      for (let part = 0; part < chunk.length; part += 100) {
        const slice = chunk.slice(part, part + 100);
        await tx.exec(
          `INSERT INTO email_bodies (account_id, email_id, body_text, body_html) VALUES ${rows(slice.length, 4)}`,
          slice.flatMap((m) => [ACCOUNT_ID, m.email.id, m.bodyText, m.bodyHtml]),
        );
      }
      const attachments = chunk.flatMap((m) =>
        m.attachmentNames.map((name, i) => [m.email.id, `${i + 1}`, name]),
      );
      if (attachments.length > 0) {
        await tx.exec(
          `INSERT INTO attachments (account_id, email_id, id, filename, content_type) VALUES ${rows(attachments.length, 5)}`,
          attachments.flatMap(([emailId, id, name]) => [
            ACCOUNT_ID,
            emailId as string,
            id as string,
            name as string,
            "application/pdf",
          ]),
        );
      }
    });
  }
}

/**
 * Pages of one backfill pass until it is done: the messages committed, and
 * the longest page (a merge paid inside one page's write shows there).
 */
async function runPass(
  pass: SearchIndexPass,
  options: Parameters<typeof runSearchIndexPage>[1],
): Promise<{ committed: number; longestPageMs: number }> {
  let committed = 0;
  let longestPageMs = 0;
  for (;;) {
    const started = performance.now();
    const page = await runSearchIndexPage({ kind: "search_index", accountId: ACCOUNT_ID, pass }, options);
    longestPageMs = Math.max(longestPageMs, performance.now() - started);
    committed += page.committed;
    if (page.done) return { committed, longestPageMs: Math.round(longestPageMs) };
  }
}

/** The index's tables, as JSON lines, for the reference run. */
async function dumpIndex(driver: DatabaseDriver, dir: string): Promise<void> {
  const schema = await driver.query<{ sql: string }>(
    `SELECT sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite_%'
     AND name NOT LIKE 'message_fts_%' ORDER BY rowid`,
  );
  writeFileSync(join(dir, "schema.json"), JSON.stringify(schema.map((s) => s.sql)));
  const tables: [string, string][] = [
    ["message_rowid", "rowid, account_id, email_id"],
    ["message_meta", "*"],
    ["message_fts", "rowid, body, subject, from_name, from_email, to_addresses, attachment_names"],
  ];
  for (const [table, columns] of tables) {
    const file = join(dir, `${table}.jsonl`);
    writeFileSync(file, "");
    for (let after = 0; ;) {
      const page = await driver.query<{ _r: number }>(
        `SELECT rowid AS _r, ${columns} FROM ${table} WHERE rowid > ? ORDER BY rowid LIMIT 5000`,
        [after],
      );
      if (page.length === 0) break;
      after = (page[page.length - 1] as { _r: number })._r;
      appendFileSync(file, page.map((row) => JSON.stringify({ ...row, _r: undefined })).join("\n") + "\n");
    }
  }
}

it("search index over 100,000 messages", async () => {
  const host = new HostHarness();
  // The search file's statements, recorded while a query runs, for the reference run.
  let recording: { sql: string; params: SqlValue[] }[] | null = null;
  let searchPath = "";
  // The bytes of every call's arguments and answers, as the bridge carries them.
  const crossed = { toHost: 0, fromHost: 0 };
  const page = new DesktopSqlPage(async (command, args) => {
    if (recording && command === "db_query" && args.path === searchPath) {
      recording.push({ sql: args.sql as string, params: (args.params as SqlValue[]) ?? [] });
    }
    const request = JSON.stringify(args);
    const answer = await host.invoke(command, request);
    crossed.toHost += request.length;
    crossed.fromHost += answer.length;
    return JSON.parse(answer);
  });
  const dataDir = await page.call<string>("corvanta_data_path", { filename: "" });
  const db = await Database.openWithDriver(
    await page.open(join(dataDir, "corvanta.db"), { encryptionKey: KEY }),
  );
  const { messages, corpusSeconds, storeSeconds } = await buildMailStore(db);

  searchPath = join(dataDir, "corvanta-search.db");
  const searchDriver = await openDesktopSearchDatabase(searchPath, { encryptionKey: KEY, page });
  const searchRepo = new SearchRepo(searchDriver);
  const options = {
    pageReads: new IndexPageReads(db.driver),
    searchRepo,
    config: { retentionDays: null },
  };
  const indexing = performance.now();
  const pageCpu = process.cpuUsage();
  const crossedBefore = { ...crossed };
  const { committed: envelopes, longestPageMs: longestEnvelopePageMs } = await runPass("envelopes", options);
  const envelopeSeconds = seconds(indexing);
  const bodiesStart = performance.now();
  const { committed: bodies, longestPageMs: longestBodyPageMs } = await runPass("bodies", options);
  const bodySeconds = seconds(bodiesStart);
  // The page's own work per message: this process's CPU time (the host is
  // the harness's process) and the characters each way, for both passes.
  const { user, system } = process.cpuUsage(pageCpu);
  const perMessage = (total: number) => Math.round(total / messages);
  const pageWork = {
    pageCpuMicrosPerMessage: perMessage(user + system),
    charsToHostPerMessage: perMessage(crossed.toHost - crossedBefore.toHost),
    charsFromHostPerMessage: perMessage(crossed.fromHost - crossedBefore.fromHost),
  };

  const threadRepo = new ThreadSearchRepo(db.driver);
  const threadIndexer = new ThreadSearchIndexer({
    bus: db.events,
    emailRepo: db.emails,
    bodyRepo: db.bodies,
    searchRepo: threadRepo,
  });
  const threadStart = performance.now();
  const { indexed: threads } = await runThreadSearchBackfill(ACCOUNT_ID, {
    listUnindexedThreadIds: (a, limit, after) => threadRepo.listUnindexedThreadIds(a, limit, after),
    reindexThread: (a, threadId) => threadIndexer.reindexThread(a, threadId),
    reindexThreads: (a, threadIds) => threadIndexer.reindexEach(a, threadIds),
    yieldBetweenChunks: async () => undefined,
  });
  const threadSeconds = seconds(threadStart);

  console.log(
    JSON.stringify({
      name: "search indexing",
      messages,
      corpusSeconds: Math.round(corpusSeconds),
      mailStoreSeconds: Math.round(storeSeconds),
      envelopesIndexed: envelopes,
      bodiesIndexed: bodies,
      envelopesPerSecond: Math.round(envelopes / envelopeSeconds),
      bodiesPerSecond: Math.round(bodies / bodySeconds),
      messagesPerSecond: Math.round(messages / (envelopeSeconds + bodySeconds)),
      longestEnvelopePageMs,
      longestBodyPageMs,
      ...pageWork,
      threadsIndexed: threads,
      threadIndexThreadsPerSecond: Math.round(threads / threadSeconds),
      threadIndexMessagesPerSecond: Math.round(messages / threadSeconds),
    }),
  );

  // The search screen sends plain words to the thread index, then completes
  // each hit thread from the mail store.
  const results = new ResultMessageReads(db.driver);
  for (const [name, query] of THREAD_QUERIES) {
    const hits = await threadRepo.search(query);
    console.log(
      JSON.stringify({
        name: `thread search: ${name}`,
        query,
        threads: hits.length,
        ...(await timedInTurn({
          statement: () => threadRepo.search(query),
          hydrated: async () =>
            hydrateThreadSearchHits(await threadRepo.search(query), (a, ids) =>
              results.newestOfThreads(a, ids),
            ),
        })),
      }),
    );
  }

  const idle = new SearchIndexer({
    bus: db.events,
    emailRepo: db.emails,
    bodyRepo: db.bodies,
    attachmentRepo: db.attachments,
    emailMailboxRepo: db.emailMailboxes,
    mailboxRepo: db.mailboxes,
    searchRepo,
  });
  registerSearchEngine(idle, searchRepo, new ResultMessageReads(db.driver));
  const reference: { name: string; sql: string; params: SqlValue[] }[] = [];
  const measured: Record<string, object> = {};
  for (const [name, query] of QUERIES) {
    recording = [];
    const { results } = await search({ query, scope: "all" });
    const [statement] = recording;
    recording = null;
    if (statement) reference.push({ name, ...statement });
    const compiled = compileQuery(parseQuery(query));
    measured[name] = {
      query,
      results: results.length,
      ...(await timedInTurn({
        facade: () => search({ query, scope: "all" }),
        statement: () => searchRepo.search(compiled, "all", 50),
      })),
    };
  }

  const dump = mkdtempSync(join(tmpdir(), "corvanta-search-bench-"));
  await dumpIndex(searchDriver, dump);
  // The reference runs with the same page cache as the host's connection.
  const [cache] = await searchDriver.query<{ cache_size: number }>("PRAGMA cache_size");
  writeFileSync(join(dump, "queries.json"), JSON.stringify(reference));
  await host.close();
  const python = JSON.parse(
    execFileSync(
      "python3",
      [join(import.meta.dirname, "fts5_reference.py"), dump, String(REPETITIONS), String(cache?.cache_size)],
      {
        encoding: "utf8",
        maxBuffer: 1 << 24,
      },
    ),
  ) as Record<string, { medianMs: number; p95Ms: number; rows: number }>;
  rmSync(dump, { recursive: true, force: true });
  for (const [name, figures] of Object.entries(measured)) {
    const statement = (figures as { statement: { medianMs: number } }).statement;
    const ref = python[name];
    console.log(
      JSON.stringify({
        name: `search query: ${name}`,
        ...figures,
        python: ref ?? null,
        statementToPythonRatio:
          ref && ref.medianMs > 0 ? Math.round((statement.medianMs / ref.medianMs) * 10) / 10 : null,
      }),
    );
  }
}, 900_000);
