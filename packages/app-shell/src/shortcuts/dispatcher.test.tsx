// @vitest-environment jsdom
import { act, useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { reactRootPerTest } from "@corvanta/ui/testing/reactRoot";

import { useInboxStore } from "../stores/inboxStore";
import {
  captureNextChord,
  dispatch,
  onScopesChanged,
  pushScope,
  registerShortcut,
  resetShortcutsForTests,
} from "./dispatcher";
import { useCommand, useCommandChord, useModalEscape, useShortcutScope } from "./useCommand";

const initial = useInboxStore.getState();
let fired: string[];

beforeEach(() => {
  fired = [];
  useInboxStore.setState(initial, true);
});

afterEach(() => {
  resetShortcutsForTests();
});

// Registered after the clean-up above, so the root is unmounted before it runs.
const dom = reactRootPerTest();

const press = (key: string, mods: { cmd?: boolean; shift?: boolean } = {}, fromEditable = false) =>
  act(() => dispatch({ key, ...mods }, fromEditable));

describe("dispatch ranks", () => {
  it("prefers explicit priority, then a scope, then the latest registration", () => {
    registerShortcut("x", () => fired.push("ambient-old"));
    registerShortcut("x", () => fired.push("ambient-new"));
    expect(dispatch({ key: "x" })).toBe(true);
    const release = pushScope("pane.list");
    registerShortcut("x", () => fired.push("scoped"), { scope: "pane.list" });
    dispatch({ key: "x" });
    registerShortcut("x", () => fired.push("priority"), { priority: 200 });
    dispatch({ key: "x" });
    release();
    expect(fired).toEqual(["ambient-new", "scoped", "priority"]);
  });

  it("skips inactive scopes, false predicates and, from a field, what does not allow inputs", () => {
    registerShortcut("e", () => fired.push("scoped"), { scope: "compose" });
    registerShortcut("e", () => fired.push("gated"), { when: () => false });
    expect(dispatch({ key: "e" })).toBe(false);
    registerShortcut("e", () => fired.push("plain"));
    expect(dispatch({ key: "e" }, true)).toBe(false);
    registerShortcut("e", () => fired.push("inputs"), { allowInInputs: true });
    dispatch({ key: "e" }, true);
    expect(fired).toEqual(["inputs"]);
  });

  it("matches all four modifiers exactly", () => {
    registerShortcut("cmd+shift+r", () => fired.push("reply-all"));
    expect(dispatch({ key: "r", cmd: true })).toBe(false);
    expect(dispatch({ key: "r", cmd: true, shift: true, alt: false, ctrl: false })).toBe(true);
  });

  it("hands the next real chord to a capture once, never a bare modifier", () => {
    registerShortcut("cmd+enter", () => fired.push("send"));
    const captured = vi.fn();
    captureNextChord(captured);
    expect(dispatch({ key: "control", cmd: true })).toBe(false);
    expect(dispatch({ key: "enter", cmd: true })).toBe(true);
    expect(captured).toHaveBeenCalledWith({ key: "enter", cmd: true });
    dispatch({ key: "enter", cmd: true });
    expect(fired).toEqual(["send"]);
  });

  it("lets a cancel end only its own capture", () => {
    const first = vi.fn();
    const second = vi.fn();
    const cancelFirst = captureNextChord(first);
    captureNextChord(second);
    cancelFirst();
    dispatch({ key: "k" });
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalled();
  });

  it("notifies scope listeners only on 0↔1 transitions", () => {
    const listener = vi.fn();
    const unsubscribe = onScopesChanged(listener);
    const outer = pushScope("modal");
    const inner = pushScope("modal");
    inner();
    inner();
    expect(listener).toHaveBeenCalledTimes(1);
    outer();
    expect(listener).toHaveBeenCalledTimes(2);
    unsubscribe();
  });
});

function Commands() {
  useCommand("app.commandPalette", () => fired.push("palette"));
  useCommand("mail.archive", () => fired.push("archive"));
  useCommand("mail.trash", () => fired.push("trash"));
  useCommand("compose.send", () => fired.push("send"), { allowInInputs: true });
  useShortcutScope("compose");
  return <span>{useCommandChord("mail.trash") ?? "no chord"}</span>;
}

function Modal({ name, onClose }: { name: string; onClose: (name: string) => void }) {
  const [open, setOpen] = useState(true);
  useModalEscape(open, () => {
    onClose(name);
    setOpen(false);
  });
  return null;
}

describe("command hooks", () => {
  it("suspends global commands while a modal is open", () => {
    act(() => dom.root.render(<Commands />));
    press("k", { cmd: true });
    act(() =>
      dom.root.render(
        <>
          <Commands />
          <Modal name="compose" onClose={() => undefined} />
        </>,
      ),
    );
    press("k", { cmd: true });
    expect(fired).toEqual(["palette"]);
  });

  it("fires only compose.send for Ctrl+Enter from a field; e typed there archives nothing", () => {
    act(() => dom.root.render(<Commands />));
    press("enter", { cmd: true }, true);
    press("e", {}, true);
    expect(fired).toEqual(["send"]);
  });

  it("closes only the later of two stacked modals on Escape", () => {
    const closed: string[] = [];
    act(() =>
      dom.root.render(
        <>
          <Modal name="outer" onClose={(name) => closed.push(name)} />
          <Modal name="inner" onClose={(name) => closed.push(name)} />
        </>,
      ),
    );
    press("escape");
    expect(closed).toEqual(["inner"]);
    press("escape");
    expect(closed).toEqual(["inner", "outer"]);
  });

  it("disables a command with a null override, and the chord disappears", () => {
    act(() => dom.root.render(<Commands />));
    expect(dom.container.textContent).toBe("Backspace");
    act(() => useInboxStore.getState().setShortcutBinding("mail.trash", null));
    press("backspace");
    expect(fired).toEqual([]);
    expect(dom.container.textContent).toBe("no chord");
  });

  it("re-binds at once when the preset changes", () => {
    act(() => dom.root.render(<Commands />));
    press("a");
    act(() => useInboxStore.getState().setShortcutPreset("gmail"));
    press("a");
    press("e");
    expect(fired).toEqual(["archive", "archive"]);
  });

  it("refuses an unknown command id at render", () => {
    function Unknown() {
      useCommand("mail.nope", () => undefined);
      return null;
    }
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect(() => act(() => dom.root.render(<Unknown />))).toThrow(
      'useCommand: unknown command id "mail.nope"',
    );
    vi.restoreAllMocks();
  });
});
