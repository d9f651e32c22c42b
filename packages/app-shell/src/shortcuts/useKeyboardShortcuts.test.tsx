// @vitest-environment jsdom
import { act } from "react";
import { beforeEach, describe, expect, it } from "vitest";

import { reactRootPerTest } from "@corvanta/ui/testing/reactRoot";

import { useKeyboardShortcuts, type Shortcut } from "./useKeyboardShortcuts";

const dom = reactRootPerTest();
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
    act(() => dom.root.render(<Bar list={[shortcut(keys)]} />));
    expect(press(key, init)).toBe(expected);
    expect(fired).toEqual(expected ? [keys] : []);
  });

  it("gives the key to the first passing shortcut, and skips fields unless allowed", () => {
    act(() =>
      dom.root.render(
        <Bar
          list={[
            shortcut("Escape", { when: () => false }),
            shortcut("Escape", { action: () => fired.push("second"), allowInInputs: true }),
            shortcut("k"),
          ]}
        />,
      ),
    );
    const field = dom.container.querySelector('input[aria-label="Filter"]') as HTMLInputElement;
    press("Escape", {}, field);
    press("k", {}, field);
    expect(fired).toEqual(["second"]);
  });
});
