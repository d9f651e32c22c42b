import { describe, expect, it } from "vitest";

import { AUTO_SCROLL_DEFER_MS, isFullyInViewport, shouldDeferAutoScroll } from "./autoScroll";

describe("auto-scroll rules", () => {
  const view = { scrollTop: 100, viewportHeight: 400 };
  it.each([
    ["a card wholly inside", { offset: 150, rowHeight: 200 }, true],
    ["a card touching both edges", { offset: 100, rowHeight: 400 }, true],
    ["a card starting above the top", { offset: 99, rowHeight: 50 }, false],
    ["a card running past the bottom", { offset: 400, rowHeight: 101 }, false],
    ["a card taller than the pane", { offset: 100, rowHeight: 401 }, false],
  ])("%s is fully visible: %s", (_case, row, expected) => {
    expect(isFullyInViewport(row, view)).toBe(expected);
  });

  it.each([
    ["a scroll just now", 1000, 1000, true],
    ["a scroll 299 ms ago", 1299, 1000, true],
    ["a scroll 300 ms ago", 1300, 1000, false],
    ["no scroll yet", 5000, 0, false],
  ])("defers after %s: %s", (_case, now, lastUserScrollAt, expected) => {
    expect(shouldDeferAutoScroll({ now, lastUserScrollAt, deferMs: AUTO_SCROLL_DEFER_MS })).toBe(expected);
  });
});
