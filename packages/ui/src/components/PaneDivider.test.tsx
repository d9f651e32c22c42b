// @vitest-environment jsdom
import { act } from "react";
import { describe, expect, it, vi } from "vitest";

import { reactRootPerTest } from "../testing/reactRoot";

import { PaneDivider } from "./PaneDivider";
import { draggedSize } from "./paneDividerDrag";

describe("draggedSize", () => {
  it.each([
    [30, false, 270],
    [-500, false, 200],
    [900, false, 400],
    [30, true, 210],
  ])("dragging %i (inverted: %s) gives %i", (distance, invert, size) => {
    expect(draggedSize({ startSize: 240, min: 200, max: 400, invert }, distance)).toBe(size);
  });
});

describe("PaneDivider", () => {
  const dom = reactRootPerTest();
  it("reports the maximum once while the pointer stays beyond it", () => {
    const onChange = vi.fn();
    act(() => dom.root.render(<PaneDivider width={240} min={200} max={400} onChange={onChange} />));
    const handle = dom.container.querySelector('[role="separator"][aria-label="Resize pane"]') as HTMLElement;
    const pointer = (type: string, clientX: number) => {
      const event = new MouseEvent(type, { bubbles: true, clientX });
      act(() => void (type === "pointerdown" ? handle : window).dispatchEvent(event));
    };
    pointer("pointerdown", 100);
    pointer("pointermove", 150);
    pointer("pointermove", 700);
    pointer("pointermove", 800);
    pointer("pointerup", 800);
    pointer("pointermove", 120);
    expect(onChange.mock.calls).toEqual([[290], [400]]);
  });
});
