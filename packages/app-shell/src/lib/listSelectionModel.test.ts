import { describe, expect, it } from "vitest";

import {
  allVisibleSelected,
  anchorFirstRange,
  nextIndex,
  selectableEmailIds,
  selectableThreadRows,
} from "./listSelectionModel";

describe("list selection helpers", () => {
  const items = [
    { kind: "email", id: "e1" },
    { kind: "separator" },
    { kind: "thread", threadId: "t1", latestEmailId: "e9", accountId: "a" },
    { kind: "thread-child" },
    { kind: "email", id: "e2" },
  ] as const;

  it("keeps the selectable rows in order", () => {
    expect(selectableEmailIds(items)).toEqual(["e1", "e2"]);
    expect(selectableThreadRows(items)).toEqual([{ threadId: "t1", latestEmailId: "e9", accountId: "a" }]);
  });

  it.each([
    [-1, 0, "down", -1],
    [-1, 3, "up", 0],
    [0, 3, "up", 0],
    [1, 3, "down", 2],
    [2, 3, "down", 2],
  ] as const)("nextIndex(%i, %i, %s) is %i", (current, length, direction, expected) => {
    expect(nextIndex(current, length, direction)).toBe(expected);
  });

  it.each([
    [1, 3, ["b", "c", "d"]],
    [3, 1, ["d", "c", "b"]],
    [2, 2, ["c"]],
    [-1, 2, []],
  ])("anchorFirstRange from %i to %i", (anchor, target, expected) => {
    expect(anchorFirstRange(["a", "b", "c", "d"], anchor, target)).toEqual(expected);
  });

  it("treats an empty list as not all selected", () => {
    expect(allVisibleSelected([], [])).toBe(false);
    expect(allVisibleSelected(["a", "b"], ["b", "a", "c"])).toBe(true);
    expect(allVisibleSelected(["a", "b"], ["a"])).toBe(false);
  });
});
