import { beforeEach, describe, expect, it } from "vitest";

import { isSearchActive, MAX_HISTORY, useSearchStore } from "./searchStore";

const store = () => useSearchStore.getState();
const INITIAL = useSearchStore.getState();
const row = (emailId: string) => ({
  accountId: "a",
  emailId,
  threadId: `t-${emailId}`,
  receivedAt: 1,
  isRead: false,
  isStarred: false,
  subject: "s",
  preview: "p",
  from: { email: "x@example.test", name: null },
  snippet: null,
});

beforeEach(() => useSearchStore.setState(INITIAL, true));

describe("useSearchStore", () => {
  it("takes results only for the current query id, and settling ends the spinner", () => {
    const first = store().nextQueryId();
    const second = store().nextQueryId();
    store().setIsSearching(true);
    store().setResults([row("old")], "old", first);
    expect(store().results).toBeNull();
    expect(store().isSearching).toBe(true);
    store().setResults([row("new")], "new", second);
    expect(store().results?.map((r) => r.emailId)).toEqual(["new"]);
    expect(store().matchExpr).toBe("new");
    expect(store().isSearching).toBe(false);
  });

  it("keeps history trimmed, newest first, without repeats, cut to the limit", () => {
    store().pushHistory("  invoice ");
    store().pushHistory("   ");
    store().pushHistory("trip");
    store().pushHistory("invoice");
    expect(store().history).toEqual(["invoice", "trip"]);
    for (let i = 0; i < MAX_HISTORY + 5; i++) store().pushHistory(`q${i}`);
    expect(store().history).toHaveLength(MAX_HISTORY);
    expect(store().history[0]).toBe(`q${MAX_HISTORY + 4}`);
  });

  it("clears the query, results and counter but keeps the scope and history", () => {
    store().setScope({ accountId: "a" });
    store().pushHistory("invoice");
    store().setQuery("invoice");
    const id = store().nextQueryId();
    store().setResults([row("1")], "m", id);
    store().setSnippets([{ emailId: "1", subject: null, body: null }]);
    expect(isSearchActive(store())).toBe(true);
    store().clearSearch();
    expect(store()).toMatchObject({
      query: "",
      results: null,
      isSearching: false,
      matchExpr: null,
      snippets: {},
      queryId: 0,
      scope: { accountId: "a" },
      history: ["invoice"],
    });
    expect(isSearchActive(store())).toBe(false);
  });
});
