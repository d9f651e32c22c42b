// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { createEditorChannel, type EditorChannel } from "./editorChannel";
import { EDITOR_READY_WAIT_MS, FLUSH_ACK_TIMEOUT_MS, INJECT_KEY } from "./protocol";

let frame: HTMLIFrameElement;
let other: HTMLIFrameElement;
let channel: EditorChannel;
const handlers = { onReady: vi.fn(), onChange: vi.fn(), onStateChange: vi.fn(), onKeyChord: vi.fn() };
let posted: unknown[];

function fromWindow(source: Window | null, data: unknown) {
  window.dispatchEvent(new MessageEvent("message", { data, source }));
}
const fromFrame = (data: unknown) => fromWindow(frame.contentWindow, data);
const sent = () => posted.map((entry) => JSON.parse((entry as Record<string, string>)[INJECT_KEY] ?? "null"));

beforeEach(() => {
  frame = document.createElement("iframe");
  other = document.createElement("iframe");
  document.body.append(frame, other);
  posted = [];
  (frame.contentWindow as Window).postMessage = ((data: unknown) =>
    posted.push(data)) as Window["postMessage"];
  Object.values(handlers).forEach((handler) => handler.mockReset());
  channel = createEditorChannel({ host: window, frame: () => frame.contentWindow, handlers: () => handlers });
});

afterEach(() => {
  channel.dispose();
  frame.remove();
  other.remove();
  vi.useRealTimers();
});

describe("the page's end of the editor frame", () => {
  it("holds messages until the frame is ready, then sends them in order", () => {
    channel.send({ type: "setChords", chords: ["cmd+enter"] });
    channel.send({ type: "focus" });
    expect(posted).toEqual([]);
    fromFrame(JSON.stringify({ type: "ready" }));
    expect(handlers.onReady).toHaveBeenCalledTimes(1);
    expect(sent()).toEqual([{ type: "setChords", chords: ["cmd+enter"] }, { type: "focus" }]);
  });

  it.each([
    [
      "another frame",
      () => fromWindow(other.contentWindow, JSON.stringify({ type: "keychord", chord: "cmd+enter" })),
    ],
    ["the page itself", () => fromWindow(window, JSON.stringify({ type: "keychord", chord: "cmd+enter" }))],
    ["text that is not JSON", () => fromFrame("{nope")],
    ["a list", () => fromFrame(JSON.stringify([{ type: "keychord", chord: "x" }]))],
    ["a bare value", () => fromFrame(JSON.stringify("keychord"))],
    ["a change without its body", () => fromFrame(JSON.stringify({ type: "change" }))],
  ])("ignores %s", (_, deliver) => {
    deliver();
    expect(handlers.onKeyChord).not.toHaveBeenCalled();
    expect(handlers.onChange).not.toHaveBeenCalled();
  });

  it("hands on changes, state and chords from its own frame", () => {
    // The frame's runtime posts objects; JSON text is taken as well.
    fromFrame({ type: "change", html: "<b>hi</b>", plain: "hi" });
    fromFrame(JSON.stringify({ type: "state", state: { isBold: true } }));
    fromFrame(JSON.stringify({ type: "keychord", chord: "escape" }));
    expect(handlers.onChange).toHaveBeenCalledWith("<b>hi</b>", "hi");
    expect(handlers.onStateChange).toHaveBeenCalledWith({ isBold: true });
    expect(handlers.onKeyChord).toHaveBeenCalledWith("escape");
  });

  it("writes the frame's log lines to the console with their level", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    fromFrame(JSON.stringify({ type: "log", level: "warn", message: "unknown message type: x" }));
    expect(warn).toHaveBeenCalledWith("[composeEditor:warn]", "unknown message type: x");
    warn.mockRestore();
  });

  it("resolves a flush once the change carrying its id has been delivered", async () => {
    fromFrame(JSON.stringify({ type: "ready" }));
    let done = false;
    const flushed = channel.flush().then(() => (done = true));
    const [request] = sent() as [{ type: string; reqId: number }];
    expect(request.type).toBe("flush");
    fromFrame(JSON.stringify({ type: "change", html: "a", plain: "a", flushId: request.reqId + 1 }));
    await Promise.resolve();
    expect(done).toBe(false);
    fromFrame(JSON.stringify({ type: "change", html: "ab", plain: "ab", flushId: request.reqId }));
    await flushed;
    expect(handlers.onChange).toHaveBeenLastCalledWith("ab", "ab");
  });

  it("gives up waiting for a silent frame after the timeout, without failing", async () => {
    vi.useFakeTimers();
    fromFrame(JSON.stringify({ type: "ready" }));
    let done = false;
    void channel.flush().then(() => (done = true));
    await vi.advanceTimersByTimeAsync(FLUSH_ACK_TIMEOUT_MS - 1);
    expect(done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(done).toBe(true);
  });

  it.each([
    ["a frame that never loads", EDITOR_READY_WAIT_MS, false],
    ["a frame that loads slowly, then stays silent", EDITOR_READY_WAIT_MS - 1, true],
  ])("gives up on %s without failing", async (_, readyAfterMs, becomesReady) => {
    vi.useFakeTimers();
    let done = false;
    void channel.flush().then(() => (done = true));
    await vi.advanceTimersByTimeAsync(readyAfterMs - 1);
    if (becomesReady) fromFrame(JSON.stringify({ type: "ready" }));
    await vi.advanceTimersByTimeAsync(1);
    expect(done).toBe(!becomesReady);
    // Once ready, the answer gets its own time, counted from the request.
    await vi.advanceTimersByTimeAsync(FLUSH_ACK_TIMEOUT_MS);
    expect(done).toBe(true);
    expect(sent()).toEqual(becomesReady ? [{ type: "flush", reqId: 1 }] : []);
  });

  it("answers a flush asked before the frame is ready with the editor's first body, and releases waiting flushes when it reloads", async () => {
    let done = false;
    const early = channel.flush().then(() => (done = true));
    expect(posted).toEqual([]);
    fromFrame(JSON.stringify({ type: "ready" }));
    expect(sent()).toEqual([{ type: "flush", reqId: 1 }]);
    await Promise.resolve();
    expect(done).toBe(false);
    fromFrame(JSON.stringify({ type: "change", html: "typed early", plain: "typed early", flushId: 1 }));
    await early;
    expect(handlers.onChange).toHaveBeenCalledWith("typed early", "typed early");
    const waiting = channel.flush();
    channel.reset();
    await waiting;
    channel.send({ type: "focus" });
    expect(sent()).toEqual([
      { type: "flush", reqId: 1 },
      { type: "flush", reqId: 2 },
    ]);
  });

  it("opens a new draft in the ready frame and drops what the frame still says of the one before", async () => {
    fromFrame(JSON.stringify({ type: "ready" }));
    const waiting = channel.flush();
    channel.load("<p>next</p>");
    await waiting;
    expect(channel.ready).toBe(false);
    expect(sent().at(-1)).toEqual({ type: "load", html: "<p>next</p>" });
    channel.send({ type: "setChords", chords: ["escape"] });
    // Posted by the old draft's editor before the frame read "load".
    fromFrame(JSON.stringify({ type: "change", html: "<p>old draft</p>", plain: "old draft" }));
    fromFrame(JSON.stringify({ type: "state", state: { isBold: true } }));
    fromFrame(JSON.stringify({ type: "keychord", chord: "escape" }));
    expect(handlers.onChange).not.toHaveBeenCalled();
    expect(handlers.onStateChange).not.toHaveBeenCalled();
    expect(handlers.onKeyChord).not.toHaveBeenCalled();
    fromFrame(JSON.stringify({ type: "ready" }));
    expect(handlers.onReady).toHaveBeenCalledTimes(2);
    expect(sent().at(-1)).toEqual({ type: "setChords", chords: ["escape"] });
    fromFrame(JSON.stringify({ type: "change", html: "<p>next!</p>", plain: "next!" }));
    expect(handlers.onChange).toHaveBeenCalledWith("<p>next!</p>", "next!");
  });
});
