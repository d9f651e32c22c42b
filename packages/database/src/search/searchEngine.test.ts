import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import type { Database } from "../database";
import type { DatabaseDriver } from "../drivers/types";
import { addAccount, emailRow, mailboxRow, openTestMailStore } from "../testing/mailStoreFixtures";
import { openTestSearchStore } from "../testing/searchStore";
import {
  initSearchSubsystem,
  type SearchBootstrapState,
  type SearchBackfillQueue,
} from "./initSearchSubsystem";
import type { BackfillPageResult, SearchIndexTask } from "./searchBackfill";
import {
  chooseSearchEngine,
  fetchSearchSnippets,
  getSearchCleanupRepo,
  getSearchEngine,
  hasSearchEngine,
  resetSearchEngines,
  search,
  searchThreads,
} from "./searchEngine";

const DAY = 86_400_000;
const NOW = Date.now();

let host: HostHarness;
let db: Database;
let searchDriver: DatabaseDriver;
let searchQueries: number;
let state: SearchBootstrapState;
let enqueued: SearchIndexTask[];
let handler: ((task: SearchIndexTask) => Promise<BackfillPageResult>) | undefined;
const warnings: string[] = [];

beforeAll(() => {
  host = new HostHarness();
});
afterAll(() => host.close());
beforeEach(async () => {
  db = (await openTestMailStore(host)).db;
  const opened = (await openTestSearchStore(host)).driver;
  searchQueries = 0;
  // Counts what reaches the search file, so a test can see that nothing did.
  searchDriver = {
    ...opened,
    exec: (sql, params) => opened.exec(sql, params),
    query: (sql, params) => (searchQueries++, opened.query(sql, params)),
    transaction: (body) => opened.transaction(body),
    close: () => opened.close(),
    openNamed: (name, options) => opened.openNamed(name, options),
  };
  await addAccount(db);
  await addAccount(db, "p1");
  await db.mailboxes.upsertMany([
    mailboxRow("INBOX", { role: "inbox" }),
    mailboxRow("Sent", { role: "sent" }),
  ]);
  enqueued = [];
  const scheduler: SearchBackfillQueue = {
    registerHandler: (_, h) => void (handler = h),
    enqueue: (task) => void enqueued.push(task),
  };
  warnings.length = 0;
  state = await initSearchSubsystem({
    db,
    openSearchDatabase: async () => searchDriver,
    scheduler,
    listAccounts: () => [
      { id: "a1", provider: "imap" },
      { id: "p1", provider: "proton" },
    ],
    logger: { warn: (message) => void warnings.push(message) },
  });
});
afterEach(() => resetSearchEngines());

async function storeMail(): Promise<void> {
  await db.commitEnvelopes(
    "a1",
    null,
    [
      emailRow("old", { threadId: "t1", subject: "Invoice March", receivedAt: NOW - 9 * DAY, isRead: true }),
      emailRow("new", {
        threadId: "t1",
        subject: "Re: Invoice March",
        receivedAt: NOW - DAY,
        from: { address: "kim@example.org", displayName: "Kim" },
        preview: "paid",
      }),
      emailRow("sent", { threadId: "t2", subject: "Holiday plans", receivedAt: NOW - 2 * DAY }),
    ],
    [["INBOX"], ["INBOX"], ["Sent"]],
  );
  await db.hydrateBodyAtomic({
    accountId: "a1",
    emailId: "new",
    bodyText: "The invoice was paid by bank transfer yesterday.",
    bodyHtml: "",
    attachments: [],
  });
  await db.emails.insertMany([emailRow("secret", { accountId: "p1", subject: "Invoice private" })]);
  await state.indexer?.flushNow();
}
const ids = async (query: string, scope: "all" | { accountId: string } = "all") =>
  (await search({ query, scope })).results.map((r) => r.emailId);

describe("search", () => {
  it("answers operators, negation and free text over the indexed store", async () => {
    await storeMail();
    expect(await ids("invoice")).toEqual(["new", "old"]);
    expect(await ids("is:unread")).toEqual(["new", "sent"]);
    expect(await ids("in:sent")).toEqual(["sent"]);
    expect(await ids("invoice -paid")).toEqual(["old"]);
    expect(await ids("-in:inbox")).toEqual(["sent"]);
    expect(await ids(`newer:3d`)).toEqual(["new", "sent"]);
    expect((await ids("from:kim OR holiday")).sort()).toEqual(["new", "sent"]);
    expect(await ids('"bank transfer"')).toEqual(["new"]);
    expect(await ids("invoice", { accountId: "p1" })).toEqual([]);
  });

  it("completes hits from the mail store and skips a message deleted since it was indexed", async () => {
    await storeMail();
    const { results, matchExpr } = await search({ query: "kim", scope: "all" });
    expect(matchExpr).toBe('"kim"*');
    expect(results).toEqual([
      {
        accountId: "a1",
        emailId: "new",
        threadId: "t1",
        receivedAt: NOW - DAY,
        isRead: false,
        isStarred: false,
        subject: "Re: Invoice March",
        preview: "paid",
        from: { email: "kim@example.org", name: "Kim" },
        snippet: null,
      },
    ]);
    state.indexer?.stop();
    await db.emails.deleteMany("a1", ["new"]);
    expect(await ids("invoice")).toEqual(["old"]);
  });

  it.each(["", "   ", "- -", '""', "is:unread -is:unread"])("runs no search for %j", async (query) => {
    searchQueries = 0;
    expect(await search({ query, scope: "all" })).toEqual({ results: [], matchExpr: null });
    expect(searchQueries).toBe(0);
  });

  it("answers a date it cannot read with an error to show, and runs no search", async () => {
    searchQueries = 0;
    expect(await search({ query: "invoice after:tomorrow", scope: "all" })).toEqual({
      results: [],
      matchExpr: null,
      error: 'Cannot read the date "tomorrow" in after:',
    });
    expect(searchQueries).toBe(0);
  });

  it("returns highlighted snippets as text segments", async () => {
    await storeMail();
    const { results, matchExpr } = await search({ query: "transfer", scope: "all" });
    const [snippet] = await fetchSearchSnippets(results, matchExpr ?? "");
    expect(snippet?.body).toEqual([
      { text: "The invoice was paid by bank ", highlighted: false },
      { text: "transfer", highlighted: true },
      { text: " yesterday.", highlighted: false },
    ]);
    expect(snippet?.subject).toEqual([{ text: "Re: Invoice March", highlighted: false }]);
  });
});

describe("the thread index beside it", () => {
  it("serves plain words and leaves operators, negation, OR and phrases to the message index", async () => {
    await storeMail();
    await vi.waitFor(async () => expect(await searchThreads("invoice")).toHaveLength(1), { timeout: 5_000 });
    expect((await searchThreads("invoice march"))[0]?.threadId).toBe("t1");
    expect(await searchThreads("invoice", { accountIds: ["p1"] })).toEqual([]);
    const engines = ["invoice march", "-invoice", "invoice OR holiday", '"bank transfer"', "is:unread"].map(
      chooseSearchEngine,
    );
    expect(engines).toEqual(["threads", "envelopes", "envelopes", "envelopes", "envelopes"]);
  });

  it("has the mail store's connection keep as many pages as the search file's", async () => {
    // The thread index and the messages its hits are completed from are read
    // through the mail store; 2 MiB, SQLite's default, held neither.
    const cacheOf = async (driver: DatabaseDriver) =>
      (await driver.query<{ cache_size: number }>("PRAGMA cache_size"))[0]?.cache_size;
    expect(await cacheOf(db.driver)).toBe(await cacheOf(searchDriver));
    expect(await cacheOf(db.driver)).toBeLessThan(-2_000);
  });
});

describe("initial backfill", () => {
  it("enqueues each ready account's unfinished pass, never a refused or locked one", async () => {
    await state.searchRepo?.setIndexState({
      accountId: "done-envelopes",
      lastIndexedReceivedAt: 0,
      lastIndexedEmailId: null,
      envelopesPassComplete: true,
      bodiesPassComplete: false,
      updatedAt: 1,
    });
    await state.enqueueInitialBackfill([
      { kind: "ready", account: { id: "a1" } },
      { kind: "ready", account: { id: "done-envelopes" } },
      { kind: "ready", account: { id: "p1" } },
      { kind: "locked", account: { id: "a2" } },
    ]);
    expect(enqueued).toEqual([
      { kind: "search_index", accountId: "a1", pass: "envelopes" },
      { kind: "search_index", accountId: "done-envelopes", pass: "bodies" },
    ]);
    expect(await handler?.({ kind: "search_index", accountId: "p1", pass: "envelopes" })).toEqual({
      done: true,
      nextPageToken: null,
      committed: 0,
    });
  });

  it("backfills the thread index of messages stored before search started", async () => {
    resetSearchEngines();
    await db.emails.insertMany([emailRow("e1", { threadId: "early", subject: "Lighthouse" })]);
    state = await initSearchSubsystem({ db, openSearchDatabase: async () => searchDriver });
    await state.enqueueInitialBackfill([{ kind: "ready", account: { id: "a1" } }]);
    await vi.waitFor(async () => expect(await searchThreads("lighthouse")).toHaveLength(1), {
      timeout: 5_000,
    });
  });
});

describe("account clean-up", () => {
  it("drains a removed account's rows 200 at a time, hidden from results from the moment it is marked", async () => {
    await db.emails.insertMany(
      Array.from({ length: 250 }, (_, i) => emailRow(`m${i}`, { subject: "Ledger" })),
    );
    await state.indexer?.flushNow();
    const repo = await getSearchCleanupRepo();
    expect(repo).toBe(getSearchEngine().searchRepo);
    await repo?.markAccountForDeletion("a1");
    expect(await ids("ledger")).toEqual([]);
    const rounds: boolean[] = [];
    while (!rounds.at(-1)) rounds.push((await repo?.drainDeletion("a1", 200)) ?? true);
    expect(rounds).toEqual([false, true]);
    expect(await searchDriver.query("SELECT COUNT(*) AS n FROM message_meta")).toEqual([{ n: 0 }]);
  });

  it("opens the search file through the provider before search started, and skips when it cannot", async () => {
    resetSearchEngines();
    expect(hasSearchEngine()).toBe(false);
    expect(await getSearchCleanupRepo()).not.toBeNull();
    const error = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    await initSearchSubsystem({
      db,
      openSearchDatabase: () => Promise.reject(new Error("file is not a database")),
      logger: { warn: () => undefined },
    });
    expect(hasSearchEngine()).toBe(false);
    expect(await getSearchCleanupRepo()).toBeNull();
    expect(error.mock.calls[0]?.[0]).toBe(
      "[searchEngine] cleanup repo unavailable (non-fatal — skipping search cleanup):",
    );
    error.mockRestore();
  });
});
