import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import { addAccount, openTestMailStore } from "../testing/mailStoreFixtures";
import { openTestSearchStore } from "../testing/searchStore";
import type { DatabaseDriver } from "../drivers/types";
import { ensureSearchSubsystem, hasSearchStartedLazy, registerLazySearchStarter } from "./lazySearchStarter";
import { hasSearchEngine, hasThreadSearchEngine, resetSearchEngines } from "./searchEngine";
import { registerSearchStartup, SEARCH_START_DELAY_MS } from "./searchStartup";

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  resetSearchEngines();
});

describe("the lazy starter", () => {
  it("runs once for concurrent and later calls", async () => {
    const starter = vi.fn(async () => undefined);
    registerLazySearchStarter(starter);
    expect(hasSearchStartedLazy()).toBe(false);
    await Promise.all([ensureSearchSubsystem(), ensureSearchSubsystem()]);
    await ensureSearchSubsystem();
    expect(starter).toHaveBeenCalledTimes(1);
    expect(hasSearchStartedLazy()).toBe(true);
  });

  it("forgets a failed start, so the next call tries again", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const starter = vi.fn().mockRejectedValueOnce(new Error("disk")).mockResolvedValue(undefined);
    registerLazySearchStarter(starter);
    await ensureSearchSubsystem();
    expect(error.mock.calls[0]?.[0]).toBe("[searchBootstrap] lazy init failed (non-fatal):");
    expect(hasSearchStartedLazy()).toBe(false);
    await ensureSearchSubsystem();
    expect(starter).toHaveBeenCalledTimes(2);
    expect(hasSearchStartedLazy()).toBe(true);
  });

  it("resolves at once without a starter, and a new registration forgets the old start", async () => {
    const first = vi.fn(async () => undefined);
    const second = vi.fn(async () => undefined);
    registerLazySearchStarter(first);
    await ensureSearchSubsystem();
    registerLazySearchStarter(second);
    expect(hasSearchStartedLazy()).toBe(false);
    await ensureSearchSubsystem();
    expect([first.mock.calls.length, second.mock.calls.length]).toEqual([1, 1]);
  });
});

describe("the search start-up on real stores", () => {
  let host: HostHarness;
  beforeAll(() => {
    host = new HostHarness();
  });
  afterAll(() => host.close());

  async function startup(failFirstOpens: number) {
    const db = (await openTestMailStore(host)).db;
    await addAccount(db);
    const { driver } = await openTestSearchStore(host);
    let left = failFirstOpens;
    const openSearchDatabase = vi.fn(async (): Promise<DatabaseDriver> =>
      left-- > 0 ? Promise.reject(new Error("unreadable")) : driver,
    );
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const cancel = registerSearchStartup({
      deps: { db, openSearchDatabase, logger: { warn: () => undefined } },
      backfillEntries: () => [{ kind: "ready", account: { id: "a1" } }],
    });
    return { openSearchDatabase, cancel };
  }

  it("starts once on the first query; the timer firing later does nothing more", async () => {
    const { openSearchDatabase, cancel } = await startup(0);
    await ensureSearchSubsystem();
    expect(hasSearchEngine() && hasThreadSearchEngine()).toBe(true);
    await vi.advanceTimersByTimeAsync(SEARCH_START_DELAY_MS);
    await ensureSearchSubsystem();
    expect(openSearchDatabase).toHaveBeenCalledTimes(1);
    cancel();
  });

  it("starts by itself after 30 s", async () => {
    const { openSearchDatabase } = await startup(0);
    await vi.advanceTimersByTimeAsync(SEARCH_START_DELAY_MS - 1);
    expect(hasSearchStartedLazy()).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    await ensureSearchSubsystem();
    expect(openSearchDatabase).toHaveBeenCalledTimes(1);
    expect(hasSearchEngine()).toBe(true);
  });

  it("retries a start whose search file could not be opened on the next query", async () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { openSearchDatabase, cancel } = await startup(1);
    await ensureSearchSubsystem();
    expect(hasSearchEngine() || hasThreadSearchEngine()).toBe(false);
    await ensureSearchSubsystem();
    expect(openSearchDatabase).toHaveBeenCalledTimes(2);
    expect(hasSearchEngine() && hasThreadSearchEngine()).toBe(true);
    cancel();
  });
});
