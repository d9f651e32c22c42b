// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { Fade, FadeIn, SlideIn } from "./motion";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let container: HTMLElement;

beforeEach(() => {
  vi.useFakeTimers();
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
  vi.useRealTimers();
});

const layer = () => container.firstElementChild as HTMLElement;

describe("motion wrappers", () => {
  it("Fade follows visible and lets the pointer through only while hidden", () => {
    act(() => root.render(<Fade visible={false} passThroughWhenHidden />));
    expect(layer().style.opacity).toBe("0");
    expect(layer().style.pointerEvents).toBe("none");
    act(() => root.render(<Fade visible passThroughWhenHidden />));
    expect(layer().style.opacity).toBe("1");
    expect(layer().style.pointerEvents).toBe("");
    expect(layer().style.transition).toContain("220ms");
  });

  it("FadeIn waits for its delay", () => {
    act(() => root.render(<FadeIn delay={300} />));
    act(() => vi.advanceTimersByTime(299));
    expect(layer().style.opacity).toBe("0");
    act(() => vi.advanceTimersByTime(1));
    expect(layer().style.opacity).toBe("1");
  });

  it.each([
    ["up", undefined, "translateY(12px)"],
    ["down", 20, "translateY(-20px)"],
  ] as const)("SlideIn %s (distance %s) starts at %s and ends in place", (direction, distance, start) => {
    act(() => root.render(<SlideIn direction={direction} distance={distance} />));
    expect(layer().style.transform).toBe(start);
    act(() => vi.advanceTimersByTime(0));
    expect(layer().style.transform).toBe("translateY(0px)");
    expect(layer().style.opacity).toBe("1");
  });
});
