import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import type { Database } from "../database";
import { addAccount, emailRow, openTestMailStore } from "../testing/mailStoreFixtures";
import { runThreadSearchBackfill } from "./threadSearchBackfill";
import { ThreadSearchIndexer } from "./threadSearchIndexer";
import { ThreadSearchRepo } from "./threadSearchRepo";
import type { ThreadSearchRow } from "./threadSearchRows";

let host: HostHarness;
let db: Database;
let repo: ThreadSearchRepo;
let indexer: ThreadSearchIndexer;
let upserts: ThreadSearchRow[];
let deletes: string[];

beforeAll(() => {
  host = new HostHarness();
});
afterAll(() => host.close());
beforeEach(async () => {
  db = (await openTestMailStore(host)).db;
  await addAccount(db);
  await addAccount(db, "proton-1");
  repo = new ThreadSearchRepo(db.driver);
  upserts = [];
  deletes = [];
  indexer = new ThreadSearchIndexer({
    bus: db.events,
    emailRepo: db.emails,
    bodyRepo: db.bodies,
    searchRepo: {
      upsertThreads: (rows) => (upserts.push(...rows), repo.upsertThreads(rows)),
      deleteThreads: (accountId, threadIds) => (
        deletes.push(...threadIds),
        repo.deleteThreads(accountId, threadIds)
      ),
    },
    shouldIndexAccount: (accountId) => accountId !== "proton-1",
  });
  indexer.start();
});
afterEach(() => indexer.stop());

const hits = async (query: string) => (await repo.search(query)).map((h) => h.threadId);
const body = (emailId: string, bodyText: string, bodyHtml = "") =>
  db.hydrateBodyAtomic({ accountId: "a1", emailId, bodyText, bodyHtml, attachments: [] });

describe("ThreadSearchIndexer", () => {
  it("folds events for one thread within the debounce into one reindex of the whole thread", async () => {
    await db.emails.insertMany([
      emailRow("e1", {
        threadId: "t1",
        receivedAt: 1_000,
        subject: "Offsite plan",
        from: { address: "ann@example.org", displayName: "Ann" },
        to: [{ address: "team@example.org", displayName: null }],
        preview: "first preview",
      }),
    ]);
    await db.emails.insertMany([
      emailRow("e2", {
        threadId: "t1",
        receivedAt: 3_000,
        subject: "Re: Offsite plan",
        from: { address: "bob@example.org", displayName: null },
        to: [{ address: "ann@example.org", displayName: "Ann" }],
        preview: "second preview",
      }),
    ]);
    await db.emails.updateFlags("a1", "e1", { isRead: true });
    await vi.waitFor(() => expect(upserts).toHaveLength(1), { timeout: 5_000 });
    expect(upserts[0]).toEqual({
      accountId: "a1",
      threadId: "t1",
      subject: "Re: Offsite plan",
      fromAddrs: "Ann ann@example.org bob@example.org",
      toAddrs: "team@example.org Ann ann@example.org",
      snippet: "first preview second preview",
      body: "",
    });
    await indexer.flushNow();
    expect(upserts).toHaveLength(1);
    expect(await hits("offsite")).toEqual(["t1"]);
  });

  it("indexes a thread without bodies and again when a body arrives, HTML turned into words", async () => {
    await db.emails.insertMany([emailRow("e1", { threadId: "t1" })]);
    await vi.waitFor(() => expect(upserts).toHaveLength(1), { timeout: 5_000 });
    expect(await hits("lighthouse")).toEqual([]);
    await body("e1", "", "<p>The <b>lighthouse</b> keeper</p>");
    await vi.waitFor(() => expect(upserts).toHaveLength(2), { timeout: 5_000 });
    // A search reads the last commit: the reindex is written by then.
    await indexer.flushNow();
    expect(await hits("lighthouse")).toEqual(["t1"]);
  });

  it("takes a body's whittled text when it has one, so quoted lines stay out", async () => {
    await db.emails.insertMany([emailRow("e1", { threadId: "t1" })]);
    await vi.waitFor(() => expect(upserts).toHaveLength(1), { timeout: 5_000 });
    await db.hydrateBodyAtomic({
      accountId: "a1",
      emailId: "e1",
      bodyText: "Sounds good\n\n> the quoted harbour plan",
      bodyHtml: "",
      attachments: [],
      bodyTextStripped: "Sounds good",
    });
    await vi.waitFor(() => expect(upserts).toHaveLength(2), { timeout: 5_000 });
    expect(upserts[1]?.body).toBe("Sounds good");
    expect(await hits("harbour")).toEqual([]);
  });

  it("removes the thread's row and version when its last message is deleted", async () => {
    await db.emails.insertMany([emailRow("e1", { threadId: "t1" }), emailRow("e2", { threadId: "t1" })]);
    await vi.waitFor(() => expect(upserts).toHaveLength(1), { timeout: 5_000 });
    await db.emails.deleteMany("a1", ["e1"]);
    await vi.waitFor(() => expect(upserts).toHaveLength(2), { timeout: 5_000 });
    await db.emails.deleteMany("a1", ["e2"]);
    await vi.waitFor(() => expect(deletes).toEqual(["t1"]), { timeout: 5_000 });
    expect(await db.driver.query("SELECT * FROM thread_search_versions")).toEqual([]);
    expect(await hits("subject")).toEqual([]);
  });

  it("leaves refused accounts out", async () => {
    await db.emails.insertMany([emailRow("p1", { accountId: "proton-1", threadId: "pt" })]);
    await db.emails.insertMany([emailRow("e1", { threadId: "t1" })]);
    await vi.waitFor(() => expect(upserts).toHaveLength(1), { timeout: 5_000 });
    await indexer.flushNow();
    expect(upserts.map((row) => row.threadId)).toEqual(["t1"]);
  });

  it("indexes nothing queued before stop", async () => {
    await db.emails.insertMany([emailRow("e1", { threadId: "t1" })]);
    indexer.stop();
    await new Promise((done) => setTimeout(done, 400));
    expect(upserts).toEqual([]);
  });
});

describe("runThreadSearchBackfill", () => {
  it("indexes threads stored before indexing began, page by page, then costs one query", async () => {
    indexer.stop();
    await db.emails.insertMany(
      Array.from({ length: 7 }, (_, i) => emailRow(`e${i}`, { threadId: `t${i % 5}` })),
    );
    const list = vi.fn((accountId: string, limit: number) => repo.listUnindexedThreadIds(accountId, limit));
    const options = {
      listUnindexedThreadIds: list,
      reindexThread: (accountId: string, threadId: string) => indexer.reindexThread(accountId, threadId),
      chunkSize: 2,
    };
    expect(await runThreadSearchBackfill("a1", options)).toEqual({ indexed: 5 });
    expect(list).toHaveBeenCalledTimes(4);
    list.mockClear();
    expect(await runThreadSearchBackfill("a1", options)).toEqual({ indexed: 0 });
    expect(list).toHaveBeenCalledTimes(1);
  });

  it("stops after a page in which every reindex failed, and when cancelled", async () => {
    const list = vi.fn(async () => ["t1", "t2"]);
    const failing = {
      listUnindexedThreadIds: list,
      reindexThread: () => Promise.reject(new Error("locked")),
    };
    expect(await runThreadSearchBackfill("a1", failing)).toEqual({ indexed: 0 });
    expect(list).toHaveBeenCalledTimes(1);
    list.mockClear();
    let pages = 0;
    const endless = {
      listUnindexedThreadIds: list,
      reindexThread: async () => undefined,
      isCancelled: () => pages >= 3,
      yieldBetweenChunks: async () => void pages++,
    };
    expect(await runThreadSearchBackfill("a1", endless)).toEqual({ indexed: 6 });
  });
});
