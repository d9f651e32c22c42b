import { describe, expect, it } from "vitest";

import { groupsInFirstRow, toolbarFullWidth } from "./toolbarLayout";

describe("toolbar wrapping", () => {
  it("adds buttons, group gaps, padding and the avatar gutter", () => {
    expect(toolbarFullWidth([5, 5, 4])).toBe(14 * 44 + 2 * 16 + 16 + 64);
  });

  it.each([
    // [groups, pane width, groups kept in the first row]
    [[5, 5, 4], 900, 3],
    [[5, 5, 4], 728, 3],
    [[5, 5, 4], 727, 2],
    [[5, 5, 4], 600, 2],
    [[5, 5, 4], 580, 2],
    [[5, 5, 4], 579, 1],
    [[5, 5, 4], 500, 1],
    [[5, 5, 6], 700, 2],
    // The first group stays even when nothing fits.
    [[5, 5, 4], 200, 1],
  ])("%j at %i px keeps %i", (groups, width, kept) => {
    expect(groupsInFirstRow(groups, width)).toBe(kept);
  });
});
