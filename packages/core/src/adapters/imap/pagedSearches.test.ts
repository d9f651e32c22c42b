import { describe, expect, it } from "vitest";

import { PAGED_SEARCH_KEEP_MS, PagedSearches } from "./pagedSearches";

const UIDS = [3, 5, 8, 9];

describe("paged searches", () => {
  function kept(): { searches: PagedSearches; advance(ms: number): void } {
    let now = 1_000;
    const searches = new PagedSearches(() => now);
    searches.keep("INBOX", 7, "ALL", UIDS);
    return { searches, advance: (ms) => void (now += ms) };
  }

  it.each<[string, string, number, string, readonly number[] | null]>([
    ["the same listing", "INBOX", 7, "ALL", UIDS],
    ["another folder", "Archive", 7, "ALL", null],
    ["a new UIDVALIDITY", "INBOX", 8, "ALL", null],
    ["other criteria", "INBOX", 7, "SINCE 1-Jan-2026", null],
  ])("answers %s", (_name, mailbox, uidValidity, criteria, expected) => {
    expect(kept().searches.take(mailbox, uidValidity, criteria)).toEqual(expected);
  });

  it("keeps a listing a minute after its last page, not after its first", () => {
    const { searches, advance } = kept();
    advance(PAGED_SEARCH_KEEP_MS - 1);
    expect(searches.take("INBOX", 7, "ALL")).toEqual(UIDS);
    advance(PAGED_SEARCH_KEEP_MS - 1);
    expect(searches.take("INBOX", 7, "ALL")).toEqual(UIDS);
    advance(PAGED_SEARCH_KEEP_MS + 1);
    expect(searches.take("INBOX", 7, "ALL")).toBeNull();
  });

  it("keeps one listing a folder, and the four folders paged last", () => {
    const { searches } = kept();
    searches.keep("INBOX", 7, "SINCE 1-Jan-2026", [9]);
    expect(searches.take("INBOX", 7, "ALL")).toBeNull();
    for (const folder of ["A", "B", "C", "D"]) searches.keep(folder, 1, "ALL", [1]);
    expect(searches.take("INBOX", 7, "SINCE 1-Jan-2026")).toBeNull();
    expect(["A", "B", "C", "D"].map((folder) => searches.take(folder, 1, "ALL"))).toEqual([
      [1],
      [1],
      [1],
      [1],
    ]);
  });
});
