// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { App } from "./App";
import { installRecordingHost } from "./testing/recordingHost";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
const scope = globalThis as { QWebChannel?: unknown; qt?: unknown };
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
  delete scope.QWebChannel;
  delete scope.qt;
});

describe("App", () => {
  it("refuses to run in a plain browser", () => {
    act(() => root.render(<App />));
    expect(container.textContent).toMatch(
      /^Unsupported Windows environment.*must run inside .*WebView2 window/,
    );
    expect(container.textContent).not.toContain("Loading…");
  });

  it("starts inside the desktop shell", () => {
    scope.QWebChannel = function QWebChannel() {};
    scope.qt = { webChannelTransport: {} };
    installRecordingHost();
    act(() => root.render(<App />));
    // The loading screen, under the window's own caption buttons (their glyphs are private-use characters).
    expect(container.textContent?.replace(/[\uE000-\uF8FF]/g, "")).toBe("Loading…");
    const captions = [...container.querySelectorAll("button")].map((button) =>
      button.getAttribute("aria-label"),
    );
    expect(captions).toEqual(["Minimize", "Maximize", "Close"]);
  });
});
