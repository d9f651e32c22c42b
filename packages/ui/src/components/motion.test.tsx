// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { reactRootPerTest } from "../testing/reactRoot";

import { Fade, FadeIn, SlideIn } from "./motion";

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

// Registered after the clean-up above, so the root is unmounted before it runs.
const dom = reactRootPerTest();

const layer = () => dom.container.firstElementChild as HTMLElement;

describe("motion wrappers", () => {
  it("Fade follows visible and lets the pointer through only while hidden", () => {
    act(() => dom.root.render(<Fade visible={false} passThroughWhenHidden />));
    expect(layer().style.opacity).toBe("0");
    expect(layer().style.pointerEvents).toBe("none");
    act(() => dom.root.render(<Fade visible passThroughWhenHidden />));
    expect(layer().style.opacity).toBe("1");
    expect(layer().style.pointerEvents).toBe("");
    expect(layer().style.transition).toContain("220ms");
  });

  it("FadeIn waits for its delay", () => {
    act(() => dom.root.render(<FadeIn delay={300} />));
    act(() => vi.advanceTimersByTime(299));
    expect(layer().style.opacity).toBe("0");
    act(() => vi.advanceTimersByTime(1));
    expect(layer().style.opacity).toBe("1");
  });

  it.each([
    ["up", undefined, "translateY(12px)"],
    ["down", 20, "translateY(-20px)"],
  ] as const)("SlideIn %s (distance %s) starts at %s and ends in place", (direction, distance, start) => {
    act(() => dom.root.render(<SlideIn direction={direction} distance={distance} />));
    expect(layer().style.transform).toBe(start);
    act(() => vi.advanceTimersByTime(0));
    expect(layer().style.transform).toBe("translateY(0px)");
    expect(layer().style.opacity).toBe("1");
  });
});
