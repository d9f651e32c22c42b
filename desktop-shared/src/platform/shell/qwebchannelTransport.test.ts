import { describe, expect, it } from "vitest";

import { argumentParts, qwebchannelTransport } from "./qwebchannelTransport";

describe("argumentParts", () => {
  it.each([
    { text: "", size: 4, parts: [""] },
    { text: "abcd", size: 4, parts: ["abcd"] },
    { text: "abcde", size: 4, parts: ["abcd", "e"] },
    { text: "abcdefghi", size: 4, parts: ["abcd", "efgh", "i"] },
    // A pair that would be cut moves whole into the next part.
    { text: "abc😀d", size: 4, parts: ["abc", "😀d"] },
    { text: "ab😀cd", size: 4, parts: ["ab😀", "cd"] },
    { text: "😀😀😀", size: 3, parts: ["😀", "😀", "😀"] },
  ])("cuts $text at $size into $parts", ({ text, size, parts }) => {
    expect(argumentParts(text, size)).toEqual(parts);
  });

  it("keeps every character of a long text, in order, in parts of at most the size", () => {
    const text = `{"t":"${"é😀x".repeat(300_000)}"}`;
    const parts = argumentParts(text);
    expect(parts.length).toBeGreaterThan(1);
    expect(parts.every((part) => part.length <= 512 * 1024)).toBe(true);
    expect(parts.join("")).toBe(text);
    expect(parts.every((part) => !/[\ud800-\udbff]$/.test(part))).toBe(true);
  });
});

/** A stand-in for Qt's web channel: the host object's signals, emitted by hand. */
function fakeShell() {
  const handlers = new Map<string, Array<(...args: unknown[]) => void>>();
  const signal = (name: string) => ({
    connect: (handler: (...args: unknown[]) => void) =>
      handlers.set(name, [...(handlers.get(name) ?? []), handler]),
  });
  const object = Object.fromEntries(
    ["answered", "answeredValue", "hostEvent", "channelMessage", "channelMessages"].map((name) => [
      name,
      signal(name),
    ]),
  );
  const scope = {
    qt: { webChannelTransport: {} },
    // Called with `new`, as the page calls Qt's; it hands over the host object at once.
    QWebChannel: function (
      _transport: unknown,
      ready: (channel: { objects: Record<string, unknown> }) => void,
    ) {
      ready({ objects: { corvantaHost: object } });
    } as unknown as new (
      transport: unknown,
      ready: (channel: { objects: Record<string, unknown> }) => void,
    ) => unknown,
  };
  const emit = (name: string, ...args: unknown[]) => {
    for (const handler of handlers.get(name) ?? []) handler(...args);
  };
  return { scope, emit };
}

describe("channel messages from the shell", () => {
  it.each([
    { signal: "channelMessage", text: '{"event":"close","id":"a"}', messages: [{ event: "close", id: "a" }] },
    {
      signal: "channelMessages",
      text: '[{"event":"data","id":"a","data":"AA=="},{"event":"close","id":"a"}]',
      messages: [
        { event: "data", id: "a", data: "AA==" },
        { event: "close", id: "a" },
      ],
    },
    { signal: "channelMessages", text: '[{"t":"\\u00e9"},{"t":"😀"}]', messages: [{ t: "é" }, { t: "😀" }] },
  ])("reach the handler one by one, in order, from $signal", ({ signal, text, messages }) => {
    const shell = fakeShell();
    const transport = qwebchannelTransport(shell.scope);
    const received: Array<[number, unknown]> = [];
    transport.onChannelMessage((id, message) => received.push([id, message]));
    shell.emit(signal, 4, text);
    expect(received).toEqual(messages.map((message) => [4, message]));
  });
});
