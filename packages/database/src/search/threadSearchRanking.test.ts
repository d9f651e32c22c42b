import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { toThreadSearchMatch } from "@corvanta/core/search/threadSearchMatch";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import type { Database } from "../database";
import { placeholders } from "../repositories/sqlLists";
import { queryPlan, recordingQueries } from "../testing/queryPlans";
import { openTestMailStore, type TestMailStore } from "../testing/mailStoreFixtures";
import { ThreadSearchRepo } from "./threadSearchRepo";
import type { ThreadSearchHit, ThreadSearchOptions, ThreadSearchRow } from "./threadSearchRows";

let host: HostHarness;
let store: TestMailStore;
let db: Database;
let repo: ThreadSearchRepo;

/**
 * The ranking by the index's own rank column, which sorts every match in
 * full: the order the screen has always shown, kept here as the reference.
 */
async function rankedByFullSort(
  query: string,
  options: ThreadSearchOptions = {},
): Promise<ThreadSearchHit[]> {
  const { accountIds } = options;
  const scoped = accountIds
    ? `AND rowid IN (SELECT rowid FROM thread_search_rowids WHERE account_id IN (${placeholders(accountIds.length)}))`
    : "";
  return db.driver.query<ThreadSearchHit>(
    `SELECT r.account_id AS accountId, r.thread_id AS threadId, m.rank AS rank
     FROM (SELECT rowid, rank FROM thread_search WHERE thread_search MATCH ? ${scoped} ORDER BY rank LIMIT ?) AS m
     CROSS JOIN thread_search_rowids r ON r.rowid = m.rowid
     ORDER BY m.rank`,
    [toThreadSearchMatch(query), ...(accountIds ?? []), options.limit ?? 500],
  );
}

const WORDS = ["budget", "review", "thanks", "zürich", "migration", "migrate", "invoice", "meeting", "room"];

/**
 * Threads over two accounts where many documents are alike word for word
 * (equal scores), of several lengths, some rewritten in place and some
 * deleted and written again, so rowid order is neither id order nor the
 * order of the last write.
 */
function fixtureThreads(): ThreadSearchRow[] {
  const rows: ThreadSearchRow[] = [];
  for (let n = 0; n < 240; n++) {
    const words = Array.from({ length: 2 + (n % 5) }, (_, k) => WORDS[(n * 7 + k * 3) % WORDS.length]);
    rows.push({
      accountId: n % 3 === 0 ? "a2" : "a1",
      threadId: `t${(n * 37) % 240}`,
      // Every fourth thread repeats the document of another: equal scores.
      subject: n % 4 === 0 ? "budget review" : `subject ${words[0]}`,
      fromAddrs: n % 6 === 0 ? "Joe Okafor joe@example.org" : "ann@example.org",
      toAddrs: "me@example.org",
      snippet: n % 4 === 0 ? "thanks" : words.join(" "),
      body: n % 4 === 0 ? "thanks for the budget" : words.join(" "),
    });
  }
  return rows;
}

beforeAll(async () => {
  host = new HostHarness();
  store = await openTestMailStore(host, { record: false });
  db = store.db;
  repo = new ThreadSearchRepo(db.driver);
  const rows = fixtureThreads();
  await repo.upsertThreads(rows);
  // A rewrite keeps the thread's rowid; a delete and a new write give it a new one.
  await repo.upsertThreads(rows.filter((_, n) => n % 5 === 0).map((row) => ({ ...row, subject: "budget" })));
  const moved = rows.filter((_, n) => n % 7 === 0);
  for (const row of moved) await repo.deleteThread(row.accountId, row.threadId);
  await repo.upsertThreads(moved);
});
afterAll(() => host.close());

describe("the thread ranking", () => {
  it.each([
    ["a word most threads hold", "thanks", {}],
    ["a prefix", "migrat", {}],
    ["two words, the last a prefix", "budget rev", {}],
    ["a word without its accent", "zurich", {}],
    ["an address", "joe@example.org", {}],
    ["a limit that cuts through equal scores", "thanks", { limit: 7 }],
    ["a limit of one", "budget", { limit: 1 }],
    ["one account", "thanks", { accountIds: ["a2"] }],
    ["one account and a limit", "budget", { accountIds: ["a1"], limit: 9 }],
    ["both accounts", "budget thanks", { accountIds: ["a1", "a2"] }],
  ] as const)(
    "gives %s the same threads, scores and order as a full sort by rank",
    async (_, query, options) => {
      const reference = await rankedByFullSort(query, options);
      expect(reference.length).toBeGreaterThan(0);
      expect(await repo.search(query, options)).toEqual(reference);
    },
  );

  it.each<[string, ThreadSearchOptions]>([
    ["all accounts", {}],
    ["one account", { accountIds: ["a2"] }],
  ])(
    "ranks %s in SQLite's own sort, finds the keys by rowid and the account through its index",
    async (_, options) => {
      const { driver, queries } = recordingQueries(db.driver);
      await new ThreadSearchRepo(driver).search("thanks", options);
      const plan = await queryPlan(db.driver, queries[0]);
      // SQLite's sort of the scores keeps only the limit's best rows; the
      // index's own sort by rank would keep every match.
      const scan = plan.findIndex((step) => step.startsWith("SCAN thread_search VIRTUAL TABLE"));
      const sort = plan.indexOf("USE TEMP B-TREE FOR ORDER BY", scan);
      expect(
        plan
          .slice(scan + 1, sort)
          .every((step) => step.includes("thread_search_rowids") || step.startsWith("LIST")),
      ).toBe(true);
      expect(sort).toBeGreaterThan(scan);
      expect(plan).toContain("SEARCH r USING INTEGER PRIMARY KEY (rowid=?)");
      expect(plan.filter((step) => /^SCAN (r|thread_search_rowids)\b/.test(step))).toEqual([]);
      if (options.accountIds) {
        expect(
          plan.some((step) => /thread_search_rowids USING COVERING INDEX \S+ \(account_id=\?\)/.test(step)),
        ).toBe(true);
      }
    },
  );

  it("keeps equal scores in the order their threads were first indexed", async () => {
    const hits = await repo.search("thanks");
    const rowids = new Map(
      (
        await db.driver.query<{ rowid: number; accountId: string; threadId: string }>(
          "SELECT rowid, account_id AS accountId, thread_id AS threadId FROM thread_search_rowids",
        )
      ).map((row) => [`${row.accountId}/${row.threadId}`, row.rowid]),
    );
    const tied = hits.filter((hit) => hit.rank === hits[0]?.rank);
    expect(tied.length).toBeGreaterThan(2);
    const order = tied.map((hit) => rowids.get(`${hit.accountId}/${hit.threadId}`) ?? -1);
    expect(order).toEqual([...order].sort((a, b) => a - b));
  });
});
