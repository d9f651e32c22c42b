// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { useKeyboardShortcuts, type Shortcut } from "./useKeyboardShortcuts";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let container: HTMLElement;
let fired: string[];

const shortcut = (keys: string, extra: Partial<Shortcut> = {}): Shortcut => ({
  keys,
  ariaKeyshortcuts: keys,
  description: keys,
  action: () => fired.push(keys),
  ...extra,
});

function Bar({ list }: { list: Shortcut[] }) {
  useKeyboardShortcuts(list);
  return <input aria-label="Filter" />;
}

beforeEach(() => {
  fired = [];
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

function press(key: string, init: KeyboardEventInit = {}, target: EventTarget = document.body): boolean {
  const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...init });
  target.dispatchEvent(event);
  return event.defaultPrevented;
}

describe("useKeyboardShortcuts", () => {
  it.each<[string, string, KeyboardEventInit, boolean]>([
    ["Shift+K", "K", { shiftKey: true }, true],
    ["Shift+K", "k", {}, false],
    ["Cmd+Shift+M", "M", { ctrlKey: true, shiftKey: true }, true],
    ["Ctrl+Shift+M", "M", { ctrlKey: true, shiftKey: true }, true],
    ["Cmd+Ctrl+M", "m", { ctrlKey: true }, false],
    ["Cmd+Ctrl+M", "m", { ctrlKey: true, metaKey: true }, true],
    ["/", "/", {}, true],
    ["/", "/", { ctrlKey: true }, false],
    ["Space", " ", {}, true],
    ["Escape", "Esc", {}, true],
    ["ArrowUp", "ArrowUp", {}, false],
    ["Up", "ArrowUp", {}, true],
  ])("%s against %j %j fires: %s", (keys, key, init, expected) => {
    act(() => root.render(<Bar list={[shortcut(keys)]} />));
    expect(press(key, init)).toBe(expected);
    expect(fired).toEqual(expected ? [keys] : []);
  });

  it("gives the key to the first passing shortcut, and skips fields unless allowed", () => {
    act(() =>
      root.render(
        <Bar
          list={[
            shortcut("Escape", { when: () => false }),
            shortcut("Escape", { action: () => fired.push("second"), allowInInputs: true }),
            shortcut("k"),
          ]}
        />,
      ),
    );
    const field = container.querySelector('input[aria-label="Filter"]') as HTMLInputElement;
    press("Escape", {}, field);
    press("k", {}, field);
    expect(fired).toEqual(["second"]);
  });
});
