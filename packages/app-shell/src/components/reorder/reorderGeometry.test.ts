import { describe, expect, it } from "vitest";

import { edgeScrollStep, insertionIndex, reorderTargetIndex } from "./reorderGeometry";

const rows = [0, 1, 2].map((i) => ({ top: i * 40, height: 40 }));

describe("reorder geometry", () => {
  it.each([
    ["at rest", 0, 20, 0],
    ["not yet past the next row's upper half", 0, 39, 0],
    ["past the next row's top", 0, 41, 1],
    ["past the last row's top", 0, 81, 2],
    ["the last row dragged up over the first", 2, 35, 0],
    ["the middle row barely moved up", 1, 61, 1],
  ])("%s", (_, origin, centre, target) => {
    expect(reorderTargetIndex(rows, origin, centre)).toBe(target);
  });

  it.each([
    [0, 2, 3],
    [2, 0, 0],
    [1, 1, 1],
  ])("from %i to slot %i reports insertion index %i", (origin, target, index) => {
    expect(insertionIndex(origin, target)).toBe(index);
  });

  it.each([
    [500, 0],
    [0, -16],
    [40, -8],
    [1000, 16],
    [960, 8],
  ])("pointer at %i in a 1000-high view scrolls %i", (y, step) => {
    expect(edgeScrollStep(y, 0, 1000)).toBe(step);
  });
});
