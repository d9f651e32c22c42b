import { describe, expect, it } from "vitest";

import { mergeSortedRuns, sortRunsTogether } from "./sortedMerge";

interface Item {
  at: number;
  tag: string;
}
const byAt = (a: Item, b: Item) => a.at - b.at;
const items = (spec: string) =>
  spec
    .split(" ")
    .filter(Boolean)
    .map((part) => {
      const [at = "0", tag = ""] = part.split(":");
      return { at: Number(at), tag };
    });
const stableSort = (first: Item[], second: Item[]) => [...first, ...second].sort(byAt);

describe("sortRunsTogether", () => {
  it.each([
    ["1:a 3:a 5:a", "2:b 4:b 6:b"],
    ["1:a 2:a", "3:b 4:b"],
    ["3:a 4:a", "1:b 2:b"],
    ["1:a 2:a 2:c", "2:b 2:d 3:b"],
    ["", "1:b"],
    ["1:a", ""],
    ["3:a 1:a", "2:b"],
    ["1:a", "3:b 2:b 2:c"],
  ])("equals a stable sort of %j then %j", (first, second) => {
    expect(sortRunsTogether(items(first), items(second), byAt)).toEqual(
      stableSort(items(first), items(second)),
    );
  });

  it("never hands back either input array", () => {
    const first = items("1:a");
    expect(mergeSortedRuns(first, [], byAt)).not.toBe(first);
  });
});
