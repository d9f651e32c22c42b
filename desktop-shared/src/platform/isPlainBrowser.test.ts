import { afterEach, describe, expect, it } from "vitest";

import { isPlainBrowser } from "./isPlainBrowser";

const scope = globalThis as { QWebChannel?: unknown; qt?: unknown };

afterEach(() => {
  delete scope.QWebChannel;
  delete scope.qt;
});

describe("isPlainBrowser", () => {
  it.each([
    ["no bridge at all", undefined, undefined, true],
    ["the channel library without the shell's transport", function QWebChannel() {}, {}, true],
    ["the desktop shell", function QWebChannel() {}, { webChannelTransport: {} }, false],
  ])("with %s → %s", (_case, channel, qt, expected) => {
    scope.QWebChannel = channel;
    scope.qt = qt;
    expect(isPlainBrowser()).toBe(expected);
  });
});
