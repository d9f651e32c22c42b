// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import {
  isMetaOrCtrlDown,
  isShiftDown,
  registerNativeInputHooks,
  useArrowKeyHandler,
  useDeleteKeyHandler,
  useKeyShortcutHandler,
  useMouseDragHandler,
  useMouseNavHandler,
  useMouseUpHandler,
  useScrollWheelHandler,
  type CreateWheelSwipeSource,
  type ShortcutEvent,
} from "@corvanta/app-shell/services/nativeInput";

import { createDesktopInput, type DesktopInput } from "./desktopInputHooks";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

type Call = readonly unknown[];
let calls: Call[];
let input: DesktopInput;
let root: Root;
let container: HTMLElement;

/** Subscribes to every kind of input and records what arrives, in order. */
function Everything({ claim = false, tag = "" }: { claim?: boolean; tag?: string }) {
  useKeyShortcutHandler((event: ShortcutEvent) => {
    calls.push(["shortcut", event, tag].filter((part) => part !== ""));
    return claim || undefined;
  });
  useArrowKeyHandler((direction, shift) => calls.push(["arrow", direction, shift]));
  useDeleteKeyHandler(() => calls.push(["delete"]));
  useMouseDragHandler((x, y) => calls.push(["drag", x, y]));
  useMouseUpHandler((x, y) => calls.push(["up", x, y]));
  useMouseNavHandler((direction) => calls.push(["nav", direction]));
  useScrollWheelHandler((event) => calls.push(["swipe", event.phase, event.translationX]));
  return null;
}

function OnlyShortcuts() {
  useKeyShortcutHandler((event) => void calls.push(["shortcut", event]));
  return null;
}

function render(element: React.ReactElement) {
  act(() => root.render(element));
}

function startInput(options: Parameters<typeof createDesktopInput>[1] = {}) {
  input = createDesktopInput(document, options);
  registerNativeInputHooks(input.hooks);
}

beforeEach(() => {
  calls = [];
  document.body.innerHTML = `
    <div id="plain">row</div>
    <button id="button">Reply</button><div role="menuitem" id="menuitem">Forward</div>
    <input id="input" /><textarea id="textarea"></textarea><select id="select"></select>
    <div contenteditable="true"><p id="editor">draft</p></div>
    <div id="app"></div>`;
  container = document.getElementById("app") as HTMLElement;
  root = createRoot(container);
  startInput();
});

afterEach(() => {
  act(() => root.unmount());
  input.dispose();
  document.body.innerHTML = "";
  vi.useRealTimers();
});

function press(targetId: string, init: KeyboardEventInit, type = "keydown"): KeyboardEvent {
  const event = new KeyboardEvent(type, { bubbles: true, cancelable: true, ...init });
  document.getElementById(targetId)?.dispatchEvent(event);
  return event;
}

describe("key down", () => {
  const outside = "plain";
  it.each<[string, string, KeyboardEventInit, Call[], boolean]>([
    [
      "Ctrl+R outside an editor",
      outside,
      { key: "r", ctrlKey: true },
      [["shortcut", { key: "r", cmd: true, shift: false, alt: false }]],
      true,
    ],
    ["Ctrl+R in the compose editor", "editor", { key: "r", ctrlKey: true }, [], true],
    ["Ctrl+Shift+N in a text field", "input", { key: "N", ctrlKey: true, shiftKey: true }, [], true],
    ["Ctrl+Alt+K in a text field", "input", { key: "k", ctrlKey: true, altKey: true }, [], false],
    ["Ctrl+C in a text field", "input", { key: "c", ctrlKey: true }, [], false],
    ["a letter in a text area", "textarea", { key: "e" }, [], false],
    [
      "a bare letter outside",
      outside,
      { key: "e" },
      [["shortcut", { key: "e", cmd: false, shift: false, alt: false }]],
      false,
    ],
    [
      "Shift+letter outside, lower-cased",
      outside,
      { key: "R", shiftKey: true },
      [["shortcut", { key: "r", cmd: false, shift: true, alt: false }]],
      false,
    ],
    [
      "Meta+K outside",
      outside,
      { key: "k", metaKey: true },
      [["shortcut", { key: "k", cmd: true, shift: false, alt: false }]],
      true,
    ],
    [
      "a named key outside keeps its name",
      outside,
      { key: "ArrowLeft" },
      [["shortcut", { key: "ArrowLeft", cmd: false, shift: false, alt: false }]],
      false,
    ],
    [
      "Shift+ArrowDown outside",
      outside,
      { key: "ArrowDown", shiftKey: true },
      [["arrow", "down", true]],
      false,
    ],
    [
      "Alt+ArrowDown outside",
      outside,
      { key: "ArrowDown", altKey: true },
      [["shortcut", { key: "ArrowDown", cmd: false, shift: false, alt: true }]],
      false,
    ],
    [
      "Ctrl+ArrowUp outside",
      outside,
      { key: "ArrowUp", ctrlKey: true },
      [["shortcut", { key: "ArrowUp", cmd: true, shift: false, alt: false }]],
      true,
    ],
    ["Home and End outside", outside, { key: "End" }, [["arrow", "end", false]], false],
    ["ArrowDown in a select", "select", { key: "ArrowDown" }, [], false],
    ["Backspace outside", outside, { key: "Backspace" }, [["delete"]], false],
    ["Delete outside", outside, { key: "Delete" }, [["delete"]], false],
    [
      "Shift+Delete outside",
      outside,
      { key: "Delete", shiftKey: true },
      [["shortcut", { key: "Delete", cmd: false, shift: true, alt: false }]],
      false,
    ],
    ["Backspace in a text field", "input", { key: "Backspace" }, [], false],
    [
      "Escape in a text field",
      "input",
      { key: "Escape" },
      [["shortcut", { key: "escape", cmd: false, shift: false }]],
      false,
    ],
    [
      "Escape outside",
      outside,
      { key: "Escape" },
      [["shortcut", { key: "escape", cmd: false, shift: false }]],
      false,
    ],
    [
      "Shift+Escape is not bare",
      outside,
      { key: "Escape", shiftKey: true },
      [["shortcut", { key: "Escape", cmd: false, shift: true, alt: false }]],
      false,
    ],
    [
      "Ctrl+Enter in the compose editor",
      "editor",
      { key: "Enter", ctrlKey: true },
      [["shortcut", { key: "enter", cmd: true, shift: false }]],
      true,
    ],
    [
      "Ctrl+Shift+Enter in a text area",
      "textarea",
      { key: "Enter", ctrlKey: true, shiftKey: true },
      [["shortcut", { key: "enter", cmd: true, shift: true }]],
      true,
    ],
    ["Ctrl+Alt+Enter in a text area", "textarea", { key: "Enter", ctrlKey: true, altKey: true }, [], false],
    [
      "? outside",
      outside,
      { key: "?", shiftKey: true },
      [["shortcut", { key: "?", cmd: false, shift: true }]],
      true,
    ],
    ["? in a text field", "input", { key: "?", shiftKey: true }, [], false],
    ["Enter on a focused button presses it", "button", { key: "Enter" }, [], false],
    ["Space on a menu item presses it", "menuitem", { key: " " }, [], false],
    [
      "Enter outside a control",
      outside,
      { key: "Enter" },
      [["shortcut", { key: "Enter", cmd: false, shift: false, alt: false }]],
      false,
    ],
    [
      "Ctrl+Enter on a button still sends",
      "button",
      { key: "Enter", ctrlKey: true },
      [["shortcut", { key: "enter", cmd: true, shift: false }]],
      true,
    ],
    [
      "a letter on a button is a shortcut",
      "button",
      { key: "e" },
      [["shortcut", { key: "e", cmd: false, shift: false, alt: false }]],
      false,
    ],
  ])("%s", (_case, target, init, expected, prevented) => {
    render(<Everything />);
    const event = press(target, init);
    expect(calls).toEqual(expected);
    expect(event.defaultPrevented).toBe(prevented);
  });

  it("leaves Ctrl chords alone while nobody handles shortcuts", () => {
    render(<></>);
    expect(press("plain", { key: "r", ctrlKey: true }).defaultPrevented).toBe(false);
  });

  it("prevents a key that a handler claimed, so a field it focused does not receive it", () => {
    render(<Everything claim />);
    expect(press("plain", { key: "/" }).defaultPrevented).toBe(true);
    expect(calls).toEqual([["shortcut", { key: "/", cmd: false, shift: false, alt: false }]]);
  });

  it("asks every shortcut handler, in mount order, even after one claimed the key", () => {
    render(
      <>
        <Everything claim tag="first" />
        <OnlyShortcuts />
      </>,
    );
    press("plain", { key: "e" });
    expect(calls.map((call) => call.at(-1))).toEqual([
      "first",
      { key: "e", cmd: false, shift: false, alt: false },
    ]);
  });

  it.each<[string, KeyboardEventInit, "keydown" | "keyup", boolean, boolean]>([
    ["Shift down", { key: "Shift", shiftKey: true }, "keydown", true, false],
    ["Ctrl down", { key: "Control", ctrlKey: true }, "keydown", false, true],
    ["Meta is not the multi-select modifier", { key: "Meta", metaKey: true }, "keydown", false, false],
    ["Shift up", { key: "Shift", shiftKey: false }, "keyup", false, false],
    ["Ctrl held while a letter is released", { key: "a", ctrlKey: true }, "keyup", false, true],
  ])("feeds the modifier state: %s", (_case, init, type, shift, ctrl) => {
    render(<OnlyShortcuts />);
    // The opposite state first, so that the event under test must change it.
    press("plain", { key: "x", shiftKey: !shift, ctrlKey: !ctrl }, type === "keydown" ? "keyup" : "keydown");
    press("input", init, type);
    expect([isShiftDown(), isMetaOrCtrlDown()]).toEqual([shift, ctrl]);
  });
});

describe("the hooks", () => {
  function Reader({ label }: { label: string }) {
    useDeleteKeyHandler(() => calls.push([label]));
    return null;
  }

  it("subscribe on mount, call the latest handler and unsubscribe on unmount", () => {
    render(<Reader label="first render" />);
    render(<Reader label="second render" />);
    press("plain", { key: "Delete" });
    expect(calls).toEqual([["second render"]]);

    render(<></>);
    press("plain", { key: "Delete" });
    expect(calls).toEqual([["second render"]]);
  });

  it("install the document listeners once, however many components subscribe", () => {
    render(
      <>
        <Reader label="a" />
        <Reader label="b" />
      </>,
    );
    render(<Reader label="a" />);
    render(
      <>
        <Reader label="a" />
        <Reader label="b" />
      </>,
    );
    press("plain", { key: "Delete" });
    expect(calls).toEqual([["a"], ["b"]]);
  });
});

describe("pointer", () => {
  function pointer(type: string, init: PointerEventInit): PointerEvent {
    const event = new PointerEvent(type, { bubbles: true, cancelable: true, ...init });
    document.getElementById("plain")?.dispatchEvent(event);
    return event;
  }

  it.each<[string, string, PointerEventInit, Call[]]>([
    [
      "a mouse moving with a button held drags",
      "pointermove",
      { pointerType: "mouse", buttons: 1, clientX: 5, clientY: 9 },
      [["drag", 5, 9]],
    ],
    ["a mouse moving without a button does not", "pointermove", { pointerType: "mouse", buttons: 0 }, []],
    ["a pen moving with its tip down does not", "pointermove", { pointerType: "pen", buttons: 1 }, []],
    ["a mouse released", "pointerup", { pointerType: "mouse", clientX: 3, clientY: 4 }, [["up", 3, 4]]],
    ["a touch released is not a mouse up", "pointerup", { pointerType: "touch" }, []],
  ])("%s", (_case, type, init, expected) => {
    render(<Everything />);
    pointer(type, init);
    expect(calls).toEqual(expected);
  });

  function mouse(type: string, button: number): MouseEvent {
    const event = new MouseEvent(type, { bubbles: true, cancelable: true, button });
    document.getElementById("plain")?.dispatchEvent(event);
    return event;
  }

  it.each<[string, number, Call[]]>([
    ["back", 3, [["nav", "back"]]],
    ["forward", 4, [["nav", "forward"]]],
    ["middle", 1, []],
  ])("the %s mouse button, with a subscriber", (_case, button, expected) => {
    render(<Everything />);
    const down = mouse("mousedown", button);
    const aux = mouse("auxclick", button);
    expect(calls).toEqual(expected);
    expect([down.defaultPrevented, aux.defaultPrevented]).toEqual(
      expected.length ? [true, true] : [false, false],
    );
  });

  it("keeps the default of the back and forward buttons while nobody subscribes", () => {
    render(<OnlyShortcuts />);
    const events = [mouse("mousedown", 3), mouse("auxclick", 3), mouse("mousedown", 4), mouse("auxclick", 4)];
    expect(events.map((event) => event.defaultPrevented)).toEqual([false, false, false, false]);
  });
});

describe("wheel swipes", () => {
  /**
   * A stand-in recogniser: claims wheels with a horizontal delta over a row,
   * ends the gesture on the first tick 100 ms after the last wheel, and
   * cancels a live one.
   */
  function scriptedSource(log: Call[]): CreateWheelSwipeSource {
    return ({ emit, hitTestRow }) => {
      let live: { last: number; offset: number } | undefined;
      return {
        handle(sample, now) {
          log.push(["handle", sample.deltaX, hitTestRow(sample.clientX, sample.clientY)]);
          if (sample.deltaX === 0) return false;
          const offset = (live?.offset ?? 0) + sample.deltaX;
          emit({ phase: live ? "update" : "begin", translationX: offset });
          live = { last: now, offset };
          return true;
        },
        tick(now) {
          log.push(["tick"]);
          if (live && now - live.last >= 100) {
            emit({ phase: "end", translationX: live.offset });
            live = undefined;
          }
        },
        cancel() {
          if (live) emit({ phase: "cancel", translationX: live.offset });
          live = undefined;
        },
      };
    };
  }

  function wheel(deltaX: number): WheelEvent {
    const event = new WheelEvent("wheel", {
      bubbles: true,
      cancelable: true,
      deltaX,
      clientX: 1,
      clientY: 2,
    });
    document.getElementById("plain")?.dispatchEvent(event);
    return event;
  }

  let log: Call[];
  beforeEach(() => {
    log = [];
    input.dispose();
    startInput({ createWheelSwipeSource: scriptedSource(log) });
  });
  afterEach(() => {
    // The test engine does no layout; one test gives it a hit test.
    delete (document as { elementFromPoint?: unknown }).elementFromPoint;
  });

  it("hands wheels to the recogniser only while someone listens for swipes", () => {
    render(<OnlyShortcuts />);
    expect(wheel(10).defaultPrevented).toBe(false);
    expect(log).toEqual([]);
  });

  it("prevents claimed wheels and ticks every 30 ms until the gesture ends", () => {
    vi.useFakeTimers();
    const row = document.createElement("div");
    row.id = "swipe-row:m-1";
    document.body.append(row);
    document.elementFromPoint = () => row;
    render(<Everything />);

    expect(wheel(0).defaultPrevented).toBe(false);
    expect(wheel(-8).defaultPrevented).toBe(true);
    expect(wheel(-4).defaultPrevented).toBe(true);
    vi.advanceTimersByTime(90);
    expect(log.filter(([what]) => what === "tick")).toHaveLength(3);
    vi.advanceTimersByTime(30);
    vi.advanceTimersByTime(300);
    expect(log.filter(([what]) => what === "tick")).toHaveLength(4);
    expect(log[0]).toEqual(["handle", 0, "swipe-row:m-1"]);
    expect(calls).toEqual([
      ["swipe", "begin", -8],
      ["swipe", "update", -12],
      ["swipe", "end", -12],
    ]);
  });

  it("cancels a live gesture when the window loses focus", () => {
    render(<Everything />);
    wheel(6);
    window.dispatchEvent(new FocusEvent("blur"));
    expect(calls).toEqual([
      ["swipe", "begin", 6],
      ["swipe", "cancel", 6],
    ]);
  });
});
