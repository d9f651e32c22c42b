import { describe, expect, it } from "vitest";

import { participantColor, participantInitials, resolveStackItems } from "./avatarStack";
import { currentTooltip, hideTooltip, showTooltip } from "./tooltipStore";
import { tooltipPlacement } from "./tooltipPlacement";

describe("tooltip placement", () => {
  it.each([
    ["centred under its anchor", { x: 500, y: 100, width: 40, height: 20 }, 120, { left: 460, top: 126 }],
    ["left-aligned at the left edge", { x: 0, y: 0, width: 20, height: 20 }, 200, { left: 8, top: 26 }],
    [
      "right-aligned 10 px from the right edge",
      { x: 970, y: 0, width: 20, height: 20 },
      200,
      { left: 792, top: 26 },
    ],
    ["never wider than 260", { x: 500, y: 0, width: 0, height: 10 }, 900, { left: 370, top: 16 }],
  ])("%s", (_name, anchor, width, placement) => {
    expect(tooltipPlacement(anchor, width, 1000)).toEqual(placement);
  });

  it("keeps one tooltip, and hiding an older id leaves the newer one", () => {
    const anchor = { x: 0, y: 0, width: 1, height: 1 };
    showTooltip({ id: "a", text: "Archive", anchor });
    showTooltip({ id: "b", text: "Delete", anchor });
    hideTooltip("a");
    expect(currentTooltip()?.id).toBe("b");
    hideTooltip("b");
    expect(currentTooltip()).toBeNull();
  });
});

describe("avatar stacks", () => {
  const people = (n: number) => Array.from({ length: n }, (_, i) => ({ email: `p${i}@x.org` }));

  it.each([
    [0, 4, [], null],
    [3, 4, ["p0", "p1", "p2"], null],
    [4, 4, ["p0", "p1", "p2", "p3"], null],
    [7, 4, ["p0", "p1", "p2"], "+4"],
    [3, 0, ["p0"], "+2"],
    [3, 1, ["p0"], "+2"],
  ])("%i participants in %i places", (count, max, shown, overflow) => {
    const items = resolveStackItems(people(count), max);
    expect(
      items.flatMap((item) => (item.kind === "participant" ? [item.participant.email.split("@")[0]] : [])),
    ).toEqual(shown);
    expect(items.find((item) => item.kind === "overflow")?.label ?? null).toBe(overflow);
  });

  it.each([
    [{ name: "Ada", email: "a@x" }, "A"],
    [{ name: "Ada King Lovelace", email: "a@x" }, "AL"],
    [{ name: "  (Ada)  [Lovelace] ", email: "a@x" }, "AL"],
    [{ name: "", email: "j.doe@x" }, "JD"],
    [{ email: "7up@x" }, "7U"],
    [{ name: "", email: "@x" }, "?"],
  ])("initials of %j are %s", (participant, initials) => {
    expect(participantInitials(participant)).toBe(initials);
  });

  it("gives one address the same colour whatever its case", () => {
    expect(participantColor("Ada@Example.org")).toBe(participantColor("ada@example.org"));
    // hash("a") = 97 → 97 % 8 = 1
    expect(participantColor("a")).toBe("#D16A5A");
  });
});
