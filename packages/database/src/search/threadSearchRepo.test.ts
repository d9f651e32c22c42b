import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";

import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import type { Database } from "../database";
import type { DatabaseDriver } from "../drivers/types";
import { migrateTo, openKeyedStore } from "../testing/harnessStore";
import { addAccount, emailRow, openTestMailStore, type TestMailStore } from "../testing/mailStoreFixtures";
import { Migrator } from "../migrator";
import { ThreadSearchRepo } from "./threadSearchRepo";
import type { ThreadSearchRow } from "./threadSearchRows";

let host: HostHarness;
let store: TestMailStore;
let db: Database;
let repo: ThreadSearchRepo;

beforeAll(() => {
  host = new HostHarness();
});
afterAll(() => host.close());
beforeEach(async () => {
  store = await openTestMailStore(host);
  db = store.db;
  repo = new ThreadSearchRepo(db.driver);
});

const thread = (threadId: string, fields: Partial<ThreadSearchRow> = {}): ThreadSearchRow => ({
  accountId: "a1",
  threadId,
  subject: "",
  fromAddrs: "",
  toAddrs: "",
  snippet: "",
  body: "",
  ...fields,
});
const found = async (query: string, options?: Parameters<ThreadSearchRepo["search"]>[1]) =>
  (await repo.search(query, options)).map((h) => `${h.accountId}/${h.threadId}`).sort();
const count = async (driver: DatabaseDriver, table: string) =>
  (await driver.query<{ n: number }>(`SELECT COUNT(*) AS n FROM ${table}`))[0]?.n;

describe("ThreadSearchRepo", () => {
  it("replaces a thread's document on upsert and counts its versions", async () => {
    await repo.upsertThread(thread("t1", { subject: "Budget draft" }));
    await repo.upsertThread(thread("t1", { subject: "Budget final" }));
    expect(await found("draft")).toEqual([]);
    expect(await found("final")).toEqual(["a1/t1"]);
    expect(await count(db.driver, "thread_search")).toBe(1);
    expect(await db.driver.query("SELECT version FROM thread_search_versions")).toEqual([{ version: 2 }]);
  });

  it("removes the document, its rowid and its version on delete, and no other thread's", async () => {
    await repo.upsertThread(thread("t1", { body: "shared words" }));
    await repo.upsertThread(thread("t2", { body: "shared words" }));
    await repo.deleteThread("a1", "t1");
    expect(await found("shared")).toEqual(["a1/t2"]);
    for (const table of ["thread_search", "thread_search_rowids", "thread_search_versions"]) {
      expect({ table, n: await count(db.driver, table) }).toEqual({ table, n: 1 });
    }
  });

  it("keeps threads of equal ids in two accounts apart", async () => {
    await repo.upsertThread(thread("t1", { subject: "alpha" }));
    await repo.upsertThread(thread("t1", { accountId: "a2", subject: "alpha" }));
    await repo.deleteThread("a2", "t1");
    expect(await found("alpha")).toEqual(["a1/t1"]);
  });

  it("requires every word, the last as a prefix, and scopes by account", async () => {
    await repo.upsertThread(thread("t1", { subject: "Quarterly report", fromAddrs: "Joe joe@example.org" }));
    await repo.upsertThread(thread("t2", { subject: "Quarterly numbers" }));
    await repo.upsertThread(thread("t3", { accountId: "a2", subject: "Quarterly reporting" }));
    expect(await found("quarterly rep")).toEqual(["a1/t1", "a2/t3"]);
    expect(await found("quarterly rep", { accountIds: ["a2"] })).toEqual(["a2/t3"]);
    expect(await found("quarterly", { accountIds: [] })).toEqual([]);
    expect(await found("joe@example.org")).toEqual(["a1/t1"]);
    expect(await found("joe@exa")).toEqual(["a1/t1"]);
    expect(await found("quarterly", { limit: 1 })).toHaveLength(1);
  });

  it("gives the most relevant threads first, within the limit and the scope", async () => {
    // More mentions of the word in a shorter document rank higher.
    await repo.upsertThread(thread("once", { body: "budget and many other words of a long message body" }));
    await repo.upsertThread(thread("twice", { body: "budget budget and other words" }));
    await repo.upsertThread(thread("thrice", { body: "budget budget budget" }));
    await repo.upsertThread(thread("elsewhere", { accountId: "a2", body: "budget budget budget budget" }));
    const ranked = async (options?: Parameters<ThreadSearchRepo["search"]>[1]) =>
      (await repo.search("budget", options)).map((h) => `${h.accountId}/${h.threadId}`);
    expect(await ranked()).toEqual(["a2/elsewhere", "a1/thrice", "a1/twice", "a1/once"]);
    expect(await ranked({ limit: 2 })).toEqual(["a2/elsewhere", "a1/thrice"]);
    expect(await ranked({ accountIds: ["a1"], limit: 2 })).toEqual(["a1/thrice", "a1/twice"]);
    const hits = await repo.search("budget");
    expect(hits.map((h) => h.rank)).toEqual([...hits.map((h) => h.rank)].sort((a, b) => a - b));
  });

  it("answers a query of punctuation with no hits without reaching the index", async () => {
    await repo.upsertThread(thread("t1", { subject: "x" }));
    const before = store.calls.length;
    expect(await repo.search('"" -- ?!')).toEqual([]);
    expect(store.calls.length).toBe(before);
  });

  it("lists the account's threads that have no version row", async () => {
    await addAccount(db);
    await db.emails.insertMany([
      emailRow("e1", { threadId: "t1" }),
      emailRow("e2", { threadId: "t1" }),
      emailRow("e3", { threadId: "t2" }),
    ]);
    await repo.upsertThread(thread("t2"));
    expect(await repo.listUnindexedThreadIds("a1", 10)).toEqual(["t1"]);
    expect(await repo.listUnindexedThreadIds("other", 10)).toEqual([]);
  });
});

describe("the rowid mapping added to older stores", () => {
  it("maps each thread's newest row, drops the extra ones, and later writes find them", async () => {
    const driver = await openKeyedStore(host, "older.db");
    await migrateTo(driver, 51);
    const insert = (threadId: string, subject: string) =>
      driver.exec("INSERT INTO thread_search(account_id, thread_id, subject) VALUES ('a1', ?, ?)", [
        threadId,
        subject,
      ]);
    await insert("t1", "stale copy");
    await insert("t1", "current");
    await insert("t2", "other");
    await new Migrator().run(driver);
    expect(await driver.query("SELECT subject FROM thread_search ORDER BY rowid")).toEqual([
      { subject: "current" },
      { subject: "other" },
    ]);
    const older = new ThreadSearchRepo(driver);
    await older.upsertThread(thread("t1", { subject: "rewritten" }));
    await older.deleteThread("a1", "t2");
    expect(await driver.query("SELECT thread_id, subject FROM thread_search")).toEqual([
      { thread_id: "t1", subject: "rewritten" },
    ]);
    await driver.close();
  });
});
