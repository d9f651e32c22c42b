import { describe, expect, it } from "vitest";

import { contextMenuScrollMaxHeight, placeContextMenu } from "./contextMenuPlacement";

const window = { width: 800, height: 600 };

describe("context menu placement", () => {
  it.each([
    ["at the click", 100, 100, { width: 220, height: 200 }, { left: 100, top: 100 }],
    ["pushed left at the right edge", 700, 100, { width: 220, height: 200 }, { left: 574, top: 100 }],
    ["pushed up at the bottom", 100, 550, { width: 220, height: 200 }, { left: 100, top: 394 }],
    ["kept in the margin at the top left", -5, -5, { width: 220, height: 200 }, { left: 6, top: 6 }],
    [
      "the estimate before measuring, no height limit",
      700,
      590,
      { width: null, height: null },
      { left: 554, top: 590 },
    ],
    [
      "a menu taller than the window sticks to the top margin",
      100,
      300,
      { width: 220, height: 900 },
      { left: 100, top: 6 },
    ],
  ])("%s", (_, x, y, menu, expected) => {
    expect(placeContextMenu({ x, y, window, menu })).toEqual(expected);
  });

  it.each([
    [null, undefined],
    [600, 588],
    [10, 1],
  ])("window height %j → scroll limit %j", (height, limit) => {
    expect(contextMenuScrollMaxHeight(height)).toBe(limit);
  });
});
