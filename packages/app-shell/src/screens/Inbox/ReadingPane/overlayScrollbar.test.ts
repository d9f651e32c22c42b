import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { offsetAfterDrag, thumbGeometry, ThumbVisibility } from "./overlayScrollbar";

describe("thumbGeometry", () => {
  it.each([
    ["content that fits", { viewport: 400, content: 400, offset: 0 }, null],
    ["content one pixel taller", { viewport: 400, content: 401, offset: 0 }, null],
    ["twice the viewport, at the top", { viewport: 400, content: 800, offset: 0 }, { height: 200, top: 0 }],
    [
      "twice the viewport, at the bottom",
      { viewport: 400, content: 800, offset: 400 },
      { height: 200, top: 200 },
    ],
    [
      "very long content keeps a 30 px thumb",
      { viewport: 300, content: 30_000, offset: 14_850 },
      { height: 30, top: 135 },
    ],
    [
      "an offset past the end is clamped",
      { viewport: 400, content: 800, offset: 900 },
      { height: 200, top: 200 },
    ],
  ])("%s", (_case, metrics, expected) => {
    expect(thumbGeometry(metrics)).toEqual(expected);
  });

  it("maps the thumb's travel onto the scroll range", () => {
    const metrics = { viewport: 400, content: 1200, offset: 0 };
    // Thumb 133⅓ px, track 266⅔ px for a range of 800 px: 3 px of scroll per pixel dragged.
    expect(offsetAfterDrag(metrics, 0, 100)).toBeCloseTo(300);
    expect(offsetAfterDrag(metrics, 300, -500)).toBe(0);
    expect(offsetAfterDrag(metrics, 300, 5000)).toBe(800);
  });
});

describe("ThumbVisibility", () => {
  let changes: boolean[];
  let grace: boolean;
  let thumb: ThumbVisibility;
  beforeEach(() => {
    vi.useFakeTimers();
    changes = [];
    grace = false;
    thumb = new ThumbVisibility(
      (visible) => changes.push(visible),
      () => grace,
    );
  });
  afterEach(() => {
    thumb.dispose();
    vi.useRealTimers();
  });

  it("hides 1200 ms after the last appearance", () => {
    thumb.appear();
    vi.advanceTimersByTime(1000);
    thumb.appear();
    vi.advanceTimersByTime(1199);
    expect(changes).toEqual([true]);
    vi.advanceTimersByTime(1);
    expect(changes).toEqual([true, false]);
  });

  it("hides 300 ms after the pointer leaves, but not while dragging", () => {
    thumb.appear();
    thumb.leave();
    vi.advanceTimersByTime(300);
    expect(changes).toEqual([true, false]);
    thumb.setDragging(true);
    thumb.leave();
    vi.advanceTimersByTime(5000);
    expect(changes).toEqual([true, false, true]);
    thumb.setDragging(false);
    vi.advanceTimersByTime(1200);
    expect(changes).toEqual([true, false, true, false]);
  });

  it("does not appear within the window-focus grace period", () => {
    grace = true;
    thumb.appear();
    vi.advanceTimersByTime(2000);
    expect(changes).toEqual([]);
  });
});
