import { describe, expect, it } from "vitest";

import { newestUids, sinceCriterion, uidPage } from "./listing";

describe("listing helpers", () => {
  it.each<[string, string]>([
    ["2024-03-05T23:30:00Z", "SINCE 5-Mar-2024"],
    ["2024-12-31T00:00:00Z", "SINCE 31-Dec-2024"],
    // The UTC day, whatever the local zone.
    ["2024-01-01T00:10:00+02:00", "SINCE 31-Dec-2023"],
  ])("%s gives %s", (iso, criterion) => {
    expect(sinceCriterion(new Date(iso))).toBe(criterion);
  });

  it("takes the newest UIDs, newest first", () => {
    expect(newestUids([1, 4, 9, 12], 3)).toEqual([12, 9, 4]);
    expect(newestUids([1, 4], 3)).toEqual([4, 1]);
  });

  it.each<[string, number[], number, string | undefined, number[], string | null]>([
    ["first page", [3, 5, 8, 9], 2, undefined, [9, 8], "8"],
    ["second page", [3, 5, 8, 9], 2, "8", [5, 3], null],
    ["a token past the end", [3, 5], 2, "3", [], null],
    ["a token that is no number reads all", [3, 5, 8], 2, "x", [8, 5], "5"],
    ["an exact fit has no next page", [3, 5], 2, undefined, [5, 3], null],
  ])("%s", (_name, uids, limit, token, page, next) => {
    expect(uidPage(uids, limit, token)).toEqual({ uids: page, nextPageToken: next });
  });
});
