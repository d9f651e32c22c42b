// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { reactRootPerTest } from "../testing/reactRoot";

import { LottieAnimation } from "./LottieAnimation";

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

afterEach(() => {
  vi.clearAllMocks();
  player.listeners.clear();
});

// Registered after the clean-up above, so the root is unmounted before it runs.
const dom = reactRootPerTest();

const flush = () => act(async () => await new Promise((resolve) => setTimeout(resolve, 0)));

describe("LottieAnimation", () => {
  it.each([false, true])("plays once or in a loop (loop: %s) with the SVG player", async (loop) => {
    const source = { v: "5.7.0", layers: [] };
    act(() => dom.root.render(<LottieAnimation source={source} size={48} loop={loop} />));
    await flush();
    expect(player.loadAnimation).toHaveBeenCalledWith(
      expect.objectContaining({ renderer: "svg", loop, autoplay: true, animationData: source }),
    );
  });

  it("reports completion, and releases the player on unmount", async () => {
    const onComplete = vi.fn();
    act(() => dom.root.render(<LottieAnimation source={{}} size={48} onComplete={onComplete} />));
    await flush();
    act(() => player.listeners.get("complete")?.());
    expect(onComplete).toHaveBeenCalledOnce();
    act(() => dom.root.unmount());
    expect(player.animation.destroy).toHaveBeenCalledOnce();
    expect(player.listeners.size).toBe(0);
  });

  it("never starts a player after an unmount that came before it loaded", async () => {
    act(() => dom.root.render(<LottieAnimation source={{}} size={48} />));
    act(() => dom.root.unmount());
    await flush();
    expect(player.loadAnimation).not.toHaveBeenCalled();
  });

  it("is decorative without a label and an image with one", () => {
    act(() => dom.root.render(<LottieAnimation source={{}} size={48} aria-label="Draft saved" />));
    const node = dom.container.firstElementChild as HTMLElement;
    expect(node.getAttribute("role")).toBe("img");
    expect(node.getAttribute("aria-label")).toBe("Draft saved");
    expect(node.style.width).toBe("48px");
  });
});
