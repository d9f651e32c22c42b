// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { reactRootPerTest } from "@corvanta/ui/testing/reactRoot";

import { App } from "./App";
import { installRecordingHost } from "./testing/recordingHost";

// A start-up that never settles: the screens stay on loading, and the calls are counted.
const bootstrapWindows = vi.hoisted(() => vi.fn(() => new Promise<never>(() => undefined)));
vi.mock("./bootstrap/bootstrapWindows", () => ({ bootstrapWindows }));

const scope = globalThis as { QWebChannel?: unknown; qt?: unknown };

const enterShell = () => {
  scope.QWebChannel = function QWebChannel() {};
  scope.qt = { webChannelTransport: {} };
};

afterEach(() => {
  delete scope.QWebChannel;
  delete scope.qt;
});

// Registered after the clean-up above, so the root is unmounted before it runs.
const dom = reactRootPerTest();

describe("App", () => {
  it("refuses to run in a plain browser", () => {
    act(() => dom.root.render(<App />));
    expect(dom.container.textContent).toMatch(
      /^Unsupported Windows environment.*must run inside .*WebView2 window/,
    );
    expect(dom.container.textContent).not.toContain("Loading…");
  });

  it("starts inside the desktop shell", () => {
    enterShell();
    installRecordingHost();
    act(() => dom.root.render(<App />));
    // The loading screen, under the window's own caption buttons (their glyphs are private-use characters).
    expect(dom.container.textContent?.replace(/[\uE000-\uF8FF]/g, "")).toBe("Loading…");
    const captions = [...dom.container.querySelectorAll("button")].map((button) =>
      button.getAttribute("aria-label"),
    );
    expect(captions).toEqual(["Minimize", "Maximize", "Close"]);
  });
});

describe("the main window's start-up", () => {
  it("begins before the first render, once: the shell takes the start already under way", async () => {
    vi.resetModules();
    bootstrapWindows.mockClear();
    const fresh = await import("./App");
    enterShell();
    installRecordingHost();
    fresh.beginMainWindowStart();
    // The bootstrap runs while nothing is drawn yet.
    await vi.waitFor(() => expect(bootstrapWindows).toHaveBeenCalledTimes(1));
    expect(dom.container.childElementCount).toBe(0);

    act(() => dom.root.render(<fresh.App />));
    fresh.beginMainWindowStart();
    await act(() => new Promise((settle) => setTimeout(settle, 0)));
    expect(dom.container.textContent?.replace(/[\uE000-\uF8FF]/g, "")).toBe("Loading…");
    expect(bootstrapWindows).toHaveBeenCalledTimes(1);
  });

  it("begins nothing outside the desktop shell", async () => {
    vi.resetModules();
    bootstrapWindows.mockClear();
    const fresh = await import("./App");
    fresh.beginMainWindowStart();
    await new Promise((settle) => setTimeout(settle, 0));
    expect(bootstrapWindows).not.toHaveBeenCalled();
  });
});
