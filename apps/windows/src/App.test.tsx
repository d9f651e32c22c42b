// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it } from "vitest";

import { reactRootPerTest } from "@corvanta/ui/testing/reactRoot";

import { App } from "./App";
import { installRecordingHost } from "./testing/recordingHost";

const scope = globalThis as { QWebChannel?: unknown; qt?: unknown };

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
    scope.QWebChannel = function QWebChannel() {};
    scope.qt = { webChannelTransport: {} };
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
