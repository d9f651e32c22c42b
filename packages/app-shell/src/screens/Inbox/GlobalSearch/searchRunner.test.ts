import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { SearchResultRow } from "@corvanta/database/search/searchEngine";
import type { ThreadSearchHit } from "@corvanta/database/search/threadSearchRows";

import { useSearchStore } from "../../../stores/searchStore";
import { createSearchRunner, DEBOUNCE_MS, type SearchEngines } from "./searchRunner";

const INITIAL = useSearchStore.getState();
const store = () => useSearchStore.getState();

const row = (emailId: string): SearchResultRow => ({
  accountId: "a",
  emailId,
  threadId: `t-${emailId}`,
  receivedAt: 1,
  isRead: false,
  isStarred: false,
  subject: emailId,
  preview: "",
  from: { email: "x@example.test", name: null },
  snippet: null,
});

/** Both indexes registered; the envelope search answers `envelope-<query>`, the thread index `thread-<query>`. */
function scriptedEngines(overrides: Partial<SearchEngines> = {}): SearchEngines & {
  calls: string[];
} {
  const calls: string[] = [];
  return {
    calls,
    ensureStarted: vi.fn(async () => undefined),
    choose: (query) => (/[:"-]/.test(query) ? "envelopes" : "threads"),
    searchThreads: vi.fn(async (query: string, options) => {
      calls.push(`threads:${query}:${JSON.stringify(options)}`);
      return [{ accountId: "a", threadId: `t-${query}`, rank: -1 }];
    }),
    hydrate: vi.fn(async (hits: readonly ThreadSearchHit[]) =>
      hits.map((hit) => row(`thread-${hit.threadId.slice(2)}`)),
    ),
    searchEnvelopes: vi.fn(async ({ query, scope }) => {
      calls.push(`envelopes:${query}:${JSON.stringify(scope)}`);
      return { results: [row(`envelope-${query}`)], matchExpr: `m-${query}` };
    }),
    ...overrides,
  };
}

const settle = async (ms = DEBOUNCE_MS) => {
  await vi.advanceTimersByTimeAsync(ms);
};

beforeEach(() => {
  useSearchStore.setState(INITIAL, true);
  vi.useFakeTimers();
});
afterEach(() => vi.useRealTimers());

describe("the search runner", () => {
  it("runs one search for keystrokes inside the debounce, spinning until it settles", async () => {
    const engines = scriptedEngines();
    const runner = createSearchRunner(store, engines);
    for (const query of ["inv", "invo", "invoice"]) {
      store().setQuery(query);
      runner.run(query, "all");
      await settle(DEBOUNCE_MS / 4);
    }
    expect(store().isSearching).toBe(true);
    expect(engines.calls).toEqual([]);
    await settle();
    expect(engines.calls).toEqual(["threads:invoice:{}"]);
    expect(store().results?.map((r) => r.emailId)).toEqual(["thread-invoice"]);
    expect(store().isSearching).toBe(false);
    expect(store().history).toEqual(["invoice"]);
  });

  it("drops the answer of a query that a newer one overtook", async () => {
    let releaseSlow: () => void = () => undefined;
    const slow = new Promise<void>((resolve) => (releaseSlow = resolve));
    const engines = scriptedEngines({
      searchEnvelopes: vi.fn(async ({ query }) => {
        if (query === "from:slow") await slow;
        return { results: [row(`envelope-${query}`)], matchExpr: null };
      }),
    });
    const runner = createSearchRunner(store, engines);
    runner.run("from:slow", "all");
    await settle();
    runner.run("from:fast", "all");
    await settle();
    expect(store().results?.map((r) => r.emailId)).toEqual(["envelope-from:fast"]);
    releaseSlow();
    await settle(0);
    expect(store().results?.map((r) => r.emailId)).toEqual(["envelope-from:fast"]);
    expect(store().history).toEqual(["from:fast"]);
  });

  it.each([
    ["is:unread", "all", 'envelopes:is:unread:"all"'],
    ["invoice", "all", "threads:invoice:{}"],
    ["invoice", { accountId: "a" }, 'threads:invoice:{"accountIds":["a"]}'],
    ["from:ada", { accountId: "a" }, 'envelopes:from:ada:{"accountId":"a"}'],
  ] as const)("sends %j in scope %j to the right index", async (query, scope, call) => {
    const engines = scriptedEngines();
    createSearchRunner(store, engines).run(query, scope);
    await settle();
    expect(engines.calls).toEqual([call]);
  });

  it("logs a failure as search failed and settles with no rows instead of spinning", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const engines = scriptedEngines({
      searchThreads: vi.fn(async () => {
        throw new Error("index is gone");
      }),
    });
    createSearchRunner(store, engines).run("invoice", "all");
    await settle();
    expect(store().results).toEqual([]);
    expect(store().isSearching).toBe(false);
    expect(store().history).toEqual([]);
    expect(warn.mock.calls.map((call) => call.join(" ")).join("\n")).toMatch(
      /corvanta\.search.*search failed.*index is gone/,
    );
  });

  it("stops spinning when neither index is there, and a blank query clears the search", async () => {
    const engines = scriptedEngines({ choose: () => null });
    const runner = createSearchRunner(store, engines);
    store().setQuery("invoice");
    runner.run("invoice", "all");
    await settle();
    expect(store().isSearching).toBe(false);
    expect(store().results).toBeNull();
    runner.run("   ", "all");
    expect(store().queryId).toBe(0);
    expect(store().isSearching).toBe(false);
  });
});
