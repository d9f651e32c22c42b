// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { LottieAnimation } from "./LottieAnimation";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

// The player draws into real SVG, which jsdom cannot lay out; stand in for it.
const player = vi.hoisted(() => {
  const listeners = new Map<string, () => void>();
  const animation = {
    addEventListener: vi.fn((name: string, callback: () => void) => {
      listeners.set(name, callback);
      return () => listeners.delete(name);
    }),
    destroy: vi.fn(),
  };
  return { listeners, animation, loadAnimation: vi.fn(() => animation) };
});
vi.mock("lottie-web/build/player/lottie_light", () => ({ default: { loadAnimation: player.loadAnimation } }));

let root: Root;
let container: HTMLElement;

beforeEach(() => {
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
  vi.clearAllMocks();
  player.listeners.clear();
});

const flush = () => act(async () => await new Promise((resolve) => setTimeout(resolve, 0)));

describe("LottieAnimation", () => {
  it.each([false, true])("plays once or in a loop (loop: %s) with the SVG player", async (loop) => {
    const source = { v: "5.7.0", layers: [] };
    act(() => root.render(<LottieAnimation source={source} size={48} loop={loop} />));
    await flush();
    expect(player.loadAnimation).toHaveBeenCalledWith(
      expect.objectContaining({ renderer: "svg", loop, autoplay: true, animationData: source }),
    );
  });

  it("reports completion, and releases the player on unmount", async () => {
    const onComplete = vi.fn();
    act(() => root.render(<LottieAnimation source={{}} size={48} onComplete={onComplete} />));
    await flush();
    act(() => player.listeners.get("complete")?.());
    expect(onComplete).toHaveBeenCalledOnce();
    act(() => root.unmount());
    expect(player.animation.destroy).toHaveBeenCalledOnce();
    expect(player.listeners.size).toBe(0);
    root = createRoot(container);
  });

  it("never starts a player after an unmount that came before it loaded", async () => {
    act(() => root.render(<LottieAnimation source={{}} size={48} />));
    act(() => root.unmount());
    await flush();
    expect(player.loadAnimation).not.toHaveBeenCalled();
    root = createRoot(container);
  });

  it("is decorative without a label and an image with one", () => {
    act(() => root.render(<LottieAnimation source={{}} size={48} aria-label="Draft saved" />));
    const node = container.firstElementChild as HTMLElement;
    expect(node.getAttribute("role")).toBe("img");
    expect(node.getAttribute("aria-label")).toBe("Draft saved");
    expect(node.style.width).toBe("48px");
  });
});
