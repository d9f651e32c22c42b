import { ActivityBus, registerActivityBus } from "@corvanta/app-shell/startup/activityBus";
import { inboxStoreInitialState, useInboxStore } from "@corvanta/app-shell/stores/inboxStore";
import { storedAccount } from "@corvanta/app-shell/testing/bootstrapFixtures";
import { FakeEmailAdapter } from "@corvanta/core/testing/fakeEmailAdapter";
import type { Database } from "@corvanta/database/database";
import { ensureSearchSubsystem } from "@corvanta/database/search/lazySearchStarter";
import { THREAD_SEARCH_BACKFILL_CHUNK } from "@corvanta/database/search/threadSearchBackfill";
import { resetSearchEngines, searchThreads } from "@corvanta/database/search/searchEngine";
import { addAccount, emailRow, openTestMailStore } from "@corvanta/database/testing/mailStoreFixtures";
import { openTestSearchStore } from "@corvanta/database/testing/searchStore";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { registerLazySearch } from "./lazySearch";

let host: HostHarness;
let db: Database;
let stop: () => void = () => undefined;

const load = (id: string) => useInboxStore.getState().setAdapter(storedAccount(id), new FakeEmailAdapter());
const threadsFor = async (word: string) => (await searchThreads(word)).map((hit) => hit.threadId).sort();
const versions = () =>
  db.driver.query<{ threadId: string; version: number }>(
    "SELECT thread_id AS threadId, version FROM thread_search_versions ORDER BY thread_id",
  );

beforeAll(() => {
  host = new HostHarness();
});
afterAll(() => host.close());
beforeEach(async () => {
  useInboxStore.setState(inboxStoreInitialState, true);
  db = (await openTestMailStore(host)).db;
  // Mail stored by an earlier run, before search starts in this one.
  for (const [id, subject] of [
    ["a1", "Alpha invoice"],
    ["b1", "Bravo invoice"],
  ] as const) {
    await addAccount(db, id);
    await db.emails.insertMany([emailRow(`${id}-e`, { accountId: id, threadId: `${id}-t`, subject })]);
  }
  const { driver } = await openTestSearchStore(host);
  stop = registerLazySearch(db, async () => driver);
});
afterEach(() => {
  stop();
  resetSearchEngines();
  useInboxStore.setState(inboxStoreInitialState, true);
});

describe("the lazy search start", () => {
  // Accounts reach the store after start-up: a search in its first moments starts the index before them.
  it.each([
    ["loaded after the first search", () => load("b1")],
    [
      "locked at the first search, unlocked later",
      () => useInboxStore.getState().setAccountLocked("b1", false),
      () => (load("b1"), useInboxStore.getState().setAccountLocked("b1", true)),
    ],
  ])("indexes an account %s, and each thread once", async (_case, arrive, before = () => undefined) => {
    load("a1");
    before();
    await ensureSearchSubsystem();
    await vi.waitFor(async () => expect(await threadsFor("invoice")).toEqual(["a1-t"]), { timeout: 5_000 });

    arrive();
    await vi.waitFor(async () => expect(await threadsFor("invoice")).toEqual(["a1-t", "b1-t"]), {
      timeout: 5_000,
    });
    // Later changes to the account list start no second backfill.
    load("a1");
    useInboxStore.getState().setActiveAccount("b1");
    await new Promise((resume) => setTimeout(resume, 300));
    expect(await versions()).toEqual([
      { threadId: "a1-t", version: 1 },
      { threadId: "b1-t", version: 1 },
    ]);
  });

  it("backfills an account removed and added again, whose index rows the removal purged", async () => {
    load("a1");
    load("b1");
    await ensureSearchSubsystem();
    await vi.waitFor(async () => expect(await threadsFor("bravo")).toEqual(["b1-t"]), { timeout: 5_000 });
    await db.driver.exec("DELETE FROM thread_search_versions WHERE account_id = 'b1'");
    await db.driver.exec(
      "DELETE FROM thread_search WHERE rowid IN (SELECT rowid FROM thread_search_rowids WHERE account_id = 'b1')",
    );
    await db.driver.exec("DELETE FROM thread_search_rowids WHERE account_id = 'b1'");
    useInboxStore.setState((state) => ({ accounts: state.accounts.filter((e) => e.account.id !== "b1") }));
    expect(await threadsFor("bravo")).toEqual([]);

    load("b1");
    await vi.waitFor(async () => expect(await threadsFor("bravo")).toEqual(["b1-t"]), { timeout: 5_000 });
  });

  it("holds the thread index's first pass after a page while the user works, and goes on once they stop", async () => {
    const threads = THREAD_SEARCH_BACKFILL_CHUNK * 2 + 10;
    await db.emails.insertMany(
      Array.from({ length: threads }, (_, n) =>
        emailRow(`busy-${n}`, { accountId: "a1", threadId: `busy-${n}` }),
      ),
    );
    // Active for an hour unless sent to the background: no timer ends the work in this test.
    const bus = new ActivityBus(3_600_000);
    registerActivityBus(bus);
    bus.notify();
    load("a1");
    await ensureSearchSubsystem();
    const indexed = async () => (await versions()).length;
    await vi.waitFor(async () => expect(await indexed()).toBe(THREAD_SEARCH_BACKFILL_CHUNK), {
      timeout: 5_000,
    });
    // Past the pause's one-second look at the user: still working, so no further page.
    await new Promise((resume) => setTimeout(resume, 1_500));
    expect(await indexed()).toBe(THREAD_SEARCH_BACKFILL_CHUNK);

    bus.setBackground(true);
    await vi.waitFor(async () => expect(await indexed()).toBe(threads + 1), { timeout: 10_000 });
    bus.dispose();
    registerActivityBus(new ActivityBus());
  });
});
