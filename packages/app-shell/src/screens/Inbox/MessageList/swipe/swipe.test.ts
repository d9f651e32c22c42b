import { describe, expect, it } from "vitest";

import type { SwipeConfig } from "../../../../stores/inbox/settingsTypes";
import { swipeActionForOffset, swipeCommitThresholds } from "./swipeCommit";
import { createWheelSwipeSource, type ScrollWheelEvent, type WheelSample } from "./wheelSwipeSource";

const CONFIG: SwipeConfig = {
  rightShort: "read",
  rightLong: "none",
  leftShort: "archive",
  leftLong: "trash",
};

describe("swipe commit", () => {
  it.each([
    [500, "pointer", 72, 190],
    [500, "touch", 110, 250],
    [200, "pointer", 44, 100],
    [0, "touch", 0.22, 0.5],
  ] as const)("a %i px row with %s input commits at %f and %f", (width, source, shortPx, longPx) => {
    const thresholds = swipeCommitThresholds(width, source);
    expect(thresholds.shortPx).toBeCloseTo(shortPx);
    expect(thresholds.longPx).toBeCloseTo(longPx);
  });

  it.each([
    [-40, "none"],
    [-80, "archive"],
    [-200, "trash"],
    [80, "read"],
    [250, "read"], // the long right slot is "none": the short action
  ] as const)("a pointer swipe of %i px on a 500 px row commits %s", (offset, action) => {
    expect(swipeActionForOffset(CONFIG, offset, 500, "pointer")).toBe(action);
  });
});

describe("wheel swipe source", () => {
  const row = "swipe-row:email:acc:INBOX\u00001";
  function setup(hit: string | null = row) {
    const events: ScrollWheelEvent[] = [];
    const source = createWheelSwipeSource({ emit: (event) => events.push(event), hitTestRow: () => hit });
    return { events, source };
  }
  const sample = (deltaX: number, deltaY = 0, deltaMode = 0): WheelSample => ({
    deltaX,
    deltaY,
    clientX: 10,
    clientY: 20,
    deltaMode,
  });

  it("claims a horizontal scroll over a row, tracks it, and ends it after an idle gap", () => {
    const { events, source } = setup();
    expect(source.handle(sample(4), 0)).toBe(false);
    expect(source.handle(sample(4), 10)).toBe(true);
    expect(source.handle(sample(72), 20)).toBe(true);
    source.tick(100);
    expect(events.map((e) => e.phase)).toEqual(["begin", "update"]);
    source.tick(140);
    expect(events.map((e) => [e.phase, e.translationX])).toEqual([
      ["begin", 8],
      ["update", 80],
      ["end", 80],
    ]);
    expect(events[0]).toMatchObject({ rowId: row, x: 10, y: 20 });
  });

  it.each([
    ["vertical drift", [sample(4, 30)], false],
    ["one notched line", [sample(1, 0, 1)], true],
    ["one page", [sample(0.01, 0, 2)], true],
  ] as const)("%s is claimed: %s", (_, samples, claimed) => {
    const { source } = setup();
    expect(samples.map((s, i) => source.handle(s, i)).at(-1)).toBe(claimed);
  });

  it("does not claim outside any row, and restarts the sums after an idle gap", () => {
    const outside = setup(null);
    expect(outside.source.handle(sample(40), 0)).toBe(false);
    const idle = setup();
    expect(idle.source.handle(sample(5), 0)).toBe(false);
    expect(idle.source.handle(sample(5), 200)).toBe(false);
  });

  it("cancels a live gesture when the window loses focus", () => {
    const { events, source } = setup();
    source.handle(sample(30), 0);
    source.cancel();
    source.cancel();
    expect(events.map((e) => e.phase)).toEqual(["begin", "cancel"]);
  });
});
