// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { reactRootPerTest } from "@corvanta/ui/testing/reactRoot";

import { registerNativeInputHooks } from "@corvanta/app-shell/services/nativeInput";
import { registerShortcut, resetShortcutsForTests, ShortcutRoot } from "@corvanta/app-shell/shortcuts";

import { createDesktopInput, type DesktopInput } from "./desktopInputHooks";

let input: DesktopInput;
const dom = reactRootPerTest();
let fired: string[];

beforeEach(() => {
  fired = [];
  input = createDesktopInput(document);
  registerNativeInputHooks(input.hooks);
  act(() => dom.root.render(<ShortcutRoot />));
});

afterEach(() => {
  // Before the hooks it uses go away.
  act(() => dom.root.unmount());
  input.dispose();
  resetShortcutsForTests();
});

function keyDown(
  key: string,
  init: KeyboardEventInit = {},
  target: EventTarget = document.body,
): KeyboardEvent {
  const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...init });
  act(() => void target.dispatchEvent(event));
  return event;
}

describe("ShortcutRoot behind the desktop key forwarder", () => {
  it.each<[string, string, KeyboardEventInit]>([
    ["space", " ", {}],
    ["cmd+k", "k", { ctrlKey: true }],
    ["cmd+shift+r", "R", { ctrlKey: true, shiftKey: true }],
    ["backspace", "Delete", {}],
    ["shift+down", "ArrowDown", { shiftKey: true }],
    ["end", "End", {}],
    ["escape", "Escape", {}],
    ["shift+?", "?", { shiftKey: true }],
  ])("turns the key into %s", (chord, key, init) => {
    registerShortcut(chord, () => fired.push(chord));
    keyDown(key, init);
    expect(fired).toEqual([chord]);
  });

  it("fires Ctrl+Enter from a text field and suppresses the engine's default for a claimed key", () => {
    const field = document.createElement("textarea");
    document.body.append(field);
    registerShortcut("cmd+enter", () => fired.push("send"), { allowInInputs: true });
    registerShortcut("e", () => fired.push("archive"));
    keyDown("Enter", { ctrlKey: true }, field);
    keyDown("e", {}, field);
    field.remove();
    expect(fired).toEqual(["send"]);
    expect(keyDown("e").defaultPrevented).toBe(true);
    expect(fired).toEqual(["send", "archive"]);
  });

  it("lets an unbound key through", () => {
    expect(keyDown("z").defaultPrevented).toBe(false);
  });
});
