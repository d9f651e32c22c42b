import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import type { Database } from "../database";
import type { DatabaseDriver, SqlValue } from "../drivers/types";
import type { EmailRow } from "../repositories/emailRow";
import { addAccount, emailRow, openTestMailStore } from "../testing/mailStoreFixtures";
import { runThreadSearchBackfill } from "./threadSearchBackfill";
import { ThreadSearchIndexer } from "./threadSearchIndexer";
import { ThreadSearchRepo } from "./threadSearchRepo";

let host: HostHarness;

beforeAll(() => {
  host = new HostHarness();
});
afterAll(() => host.close());

const ACCOUNTS = ["a1", "a2"];
/** Past one statement's slice of threads and one read's. */
const THREADS = 230;

interface Fixture {
  emails: EmailRow[];
  bodies: { accountId: string; emailId: string; bodyText: string; bodyHtml: string }[];
}

/**
 * Threads of one to four messages in two accounts, with thread ids that
 * repeat across the accounts; bodies as plain text, as HTML, or not stored.
 */
function fixture(): Fixture {
  const emails: EmailRow[] = [];
  const bodies: Fixture["bodies"] = [];
  for (const accountId of ACCOUNTS) {
    for (let t = 0; t < THREADS; t++) {
      if (accountId === "a2" && t % 3 !== 0) continue;
      for (let m = 0; m <= t % 4; m++) {
        const id = `${accountId}-${t}-${m}`;
        emails.push(
          emailRow(id, {
            accountId,
            threadId: `t${t}`,
            // Equal times in some threads: the id breaks the tie.
            receivedAt: 1_000 + (t % 5 === 0 ? 0 : m * 60_000),
            subject: `${m > 0 ? "Re: " : ""}Topic ${t} ${accountId}`,
            from: { address: `p${m}@example.org`, displayName: m % 2 ? `Person ${m}` : null },
            to: [{ address: `${accountId}@example.org`, displayName: null }],
            preview: `preview ${t}.${m}`,
            bodyTextStripped: t % 7 === 0 ? `stripped words ${t}` : null,
          }),
        );
        if ((t + m) % 3 === 0) {
          bodies.push({ accountId, emailId: id, bodyText: `plain body ${t} ${m} harbour`, bodyHtml: "" });
        } else if ((t + m) % 3 === 1) {
          bodies.push({
            accountId,
            emailId: id,
            bodyText: "",
            bodyHtml: `<p>html <b>lighthouse</b> ${t}</p>`,
          });
        }
      }
    }
  }
  return { emails, bodies };
}

async function storeFixture(db: Database, { emails, bodies }: Fixture): Promise<void> {
  for (const accountId of ACCOUNTS) {
    await addAccount(db, accountId);
    await db.emails.insertMany(emails.filter((e) => e.accountId === accountId));
  }
  for (const body of bodies) await db.hydrateBodyAtomic({ ...body, attachments: [] });
}

/** Everything the index holds but the write times, in rowid order. */
async function indexContent(driver: DatabaseDriver) {
  const documents = await driver.query(
    `SELECT r.rowid, r.account_id, r.thread_id, s.account_id AS doc_account, s.thread_id AS doc_thread,
       s.subject, s.from_addrs, s.to_addrs, s.snippet, s.body, v.version
     FROM thread_search_rowids r
     LEFT JOIN thread_search s ON s.rowid = r.rowid
     LEFT JOIN thread_search_versions v ON v.account_id = r.account_id AND v.thread_id = r.thread_id
     ORDER BY r.rowid`,
  );
  const counts = await driver.query(
    `SELECT (SELECT COUNT(*) FROM thread_search) AS documents,
       (SELECT COUNT(*) FROM thread_search_versions) AS versions`,
  );
  return { documents, counts };
}

interface Store {
  db: Database;
  repo: ThreadSearchRepo;
  indexer: ThreadSearchIndexer;
}

async function openStore(wrap: (driver: DatabaseDriver) => DatabaseDriver = (d) => d): Promise<Store> {
  const { db } = await openTestMailStore(host);
  const repo = new ThreadSearchRepo(wrap(db.driver));
  const indexer = new ThreadSearchIndexer({
    bus: db.events,
    emailRepo: db.emails,
    bodyRepo: db.bodies,
    searchRepo: repo,
  });
  return { db, repo, indexer };
}

const unindexed = (store: Store, accountId: string) => store.repo.listUnindexedThreadIds(accountId, 10_000);

/** The backfill as the search start-up runs it: a page at a time, each page one batch. */
async function backfill(store: Store): Promise<number> {
  let indexed = 0;
  for (const accountId of ACCOUNTS) {
    const result = await runThreadSearchBackfill(accountId, {
      listUnindexedThreadIds: (a, limit, after) => store.repo.listUnindexedThreadIds(a, limit, after),
      reindexThread: (a, threadId) => store.indexer.reindexThread(a, threadId),
      reindexThreads: (a, threadIds) => store.indexer.reindexEach(a, threadIds),
      yieldBetweenChunks: async () => undefined,
    });
    indexed += result.indexed;
  }
  return indexed;
}

/** The same threads, one reindex at a time, in the order the backfill takes them. */
async function oneByOne(store: Store, threads: Map<string, string[]>): Promise<void> {
  for (const [accountId, threadIds] of threads) {
    for (const threadId of threadIds) await store.indexer.reindexThread(accountId, threadId);
  }
}

describe("batched thread reindexing", () => {
  it("writes the index that reindexing one thread at a time writes, then and after changes", async () => {
    const data = fixture();
    const [single, batched] = [await openStore(), await openStore()];
    for (const store of [single, batched]) await storeFixture(store.db, data);
    const threads = new Map<string, string[]>();
    for (const accountId of ACCOUNTS) threads.set(accountId, await unindexed(single, accountId));
    const threadCount = [...threads.values()].flat().length;

    await oneByOne(single, threads);
    expect(await backfill(batched)).toBe(threadCount);
    const first = await indexContent(batched.db.driver);
    expect(first.counts).toEqual([{ documents: threadCount, versions: threadCount }]);
    expect(first).toEqual(await indexContent(single.db.driver));
    expect(first.documents).toContainEqual(
      expect.objectContaining({
        account_id: "a2",
        thread_id: "t183",
        doc_account: "a2",
        doc_thread: "t183",
        subject: "Re: Topic 183 a2",
        from_addrs: "p0@example.org Person 1 p1@example.org p2@example.org Person 3 p3@example.org",
        to_addrs: "a2@example.org",
        snippet: "preview 183.0 preview 183.1 preview 183.2 preview 183.3",
        body: "plain body 183 0 harbour html lighthouse 183 plain body 183 3 harbour",
        version: 1,
      }),
    );

    // One thread loses its messages, one gains a message, one gains a body; all are reindexed.
    for (const store of [single, batched]) {
      await store.db.emails.deleteMany(
        "a1",
        data.emails.filter((e) => e.accountId === "a1" && e.threadId === "t3").map((e) => e.id),
      );
      await store.db.emails.insertMany([
        emailRow("late", { threadId: "t4", subject: "Late reply", receivedAt: 9_000_000 }),
      ]);
      await store.db.hydrateBodyAtomic({
        accountId: "a2",
        emailId: "a2-6-2",
        bodyText: "a late body about a kestrel",
        bodyHtml: "",
        attachments: [],
      });
    }
    await oneByOne(single, threads);
    const a1 = threads.get("a1") ?? [];
    expect(await batched.indexer.reindexEach("a1", a1)).toBe(a1.length);
    const a2 = threads.get("a2") ?? [];
    await batched.indexer.reindexThreads("a2", a2);
    const second = await indexContent(batched.db.driver);
    expect(second).toEqual(await indexContent(single.db.driver));
    expect(second.counts).toEqual([{ documents: threadCount - 1, versions: threadCount - 1 }]);
    expect(second.documents).toContainEqual(
      expect.objectContaining({ account_id: "a1", thread_id: "t4", subject: "Late reply", version: 2 }),
    );
    expect(second.documents).not.toContainEqual(
      expect.objectContaining({ account_id: "a1", thread_id: "t3" }),
    );
    for (const query of ["kestrel", "lighthouse", "harbour 12", "stripped", "person"]) {
      const hits = async (store: Store) =>
        (await store.repo.search(query)).map((h) => [h.accountId, h.threadId]);
      expect({ query, hits: await hits(batched) }).toEqual({ query, hits: await hits(single) });
    }
  });

  it("leaves every thread of a batch unindexed when the host refuses a statement part-way, and the backfill resumes", async () => {
    // The host refuses the second slice's document insert, after the first slice's statements ran in the same transaction.
    let inserts = 0;
    let refusals = 0;
    const refuseSecondInsert = (driver: DatabaseDriver): DatabaseDriver =>
      Object.create(driver, {
        transaction: {
          value: <T>(body: (tx: DatabaseDriver) => Promise<T>) =>
            driver.transaction((tx) =>
              body(
                Object.create(tx, {
                  exec: {
                    value: (sql: string, params?: readonly SqlValue[]) => {
                      if (
                        sql.startsWith("INSERT INTO thread_search(") &&
                        ++inserts === 2 &&
                        refusals++ === 0
                      ) {
                        return tx.exec("INSERT INTO no_such_table VALUES (1)", []);
                      }
                      return tx.exec(sql, params);
                    },
                  },
                }) as DatabaseDriver,
              ),
            ),
        },
      }) as DatabaseDriver;
    const store = await openStore(refuseSecondInsert);
    await storeFixture(store.db, fixture());
    const threadIds = await unindexed(store, "a1");

    await expect(store.indexer.reindexThreads("a1", threadIds)).rejects.toThrow(/no_such_table/);
    expect(refusals).toBe(1);
    const afterFailure = await indexContent(store.db.driver);
    expect(afterFailure.counts).toEqual([{ documents: 0, versions: 0 }]);
    expect(afterFailure.documents).toEqual([]);
    expect(await unindexed(store, "a1")).toEqual(threadIds);

    const reference = await openStore();
    await storeFixture(reference.db, fixture());
    expect(await backfill(store)).toBe(await backfill(reference));
    // The rolled-back batch took no rowids either.
    expect(await indexContent(store.db.driver)).toEqual(await indexContent(reference.db.driver));
    expect(await unindexed(store, "a1")).toEqual([]);
  });

  it("indexes the rest of a page one by one when the batch fails, skipping only the thread that fails", async () => {
    const store = await openStore();
    await storeFixture(store.db, fixture());
    const threadIds = (await unindexed(store, "a1")).slice(0, 5);
    const failing = threadIds[2] as string;
    const failures: unknown[] = [];
    const indexer = new ThreadSearchIndexer({
      bus: store.db.events,
      emailRepo: store.db.emails,
      bodyRepo: store.db.bodies,
      searchRepo: {
        upsertThreads: (rows) =>
          rows.some((row) => row.threadId === failing)
            ? Promise.reject(new Error("refused"))
            : store.repo.upsertThreads(rows),
        deleteThreads: (accountId, ids) => store.repo.deleteThreads(accountId, ids),
      },
    });
    expect(await indexer.reindexEach("a1", threadIds, (error) => failures.push(error))).toBe(4);
    expect(failures).toEqual([new Error("refused")]);
    const indexed = (await indexContent(store.db.driver)).documents.map(
      (d) => (d as { thread_id: string }).thread_id,
    );
    expect(indexed).toEqual(threadIds.filter((id) => id !== failing));
  });
});
