// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { reactRootPerTest } from "@corvanta/ui/testing/reactRoot";

import { AccountReorderList } from "./AccountReorderList";

const dom = reactRootPerTest();
afterEach(() => vi.useRealTimers());

const entries = ["a", "b", "c"].map((accountId) => ({ accountId }));
const pointer = (type: string, clientY: number) => {
  const event = new MouseEvent(type, { bubbles: true, clientY });
  return event;
};

function renderList(onReorder: (id: string, to: number) => void) {
  act(() =>
    dom.root.render(
      <AccountReorderList
        entries={entries}
        onReorder={onReorder}
        renderItem={(entry, dragging, Handle) => (
          <div data-row={entry.accountId} data-dragging={dragging}>
            {entry.accountId}
            <Handle label={`Move ${entry.accountId}`}>≡</Handle>
          </div>
        )}
      />,
    ),
  );
}

const row = (id: string) => dom.container.querySelector(`[data-row="${id}"]`) as HTMLElement;

describe("AccountReorderList", () => {
  it("starts after a 350 ms press and reports the insertion index of the slot it shows", () => {
    vi.useFakeTimers();
    const onReorder = vi.fn();
    renderList(onReorder);
    act(() => void row("a").dispatchEvent(pointer("pointerdown", 0)));
    act(() => vi.advanceTimersByTime(349));
    expect(row("a").dataset.dragging).toBe("false");
    act(() => vi.advanceTimersByTime(1));
    expect(row("a").dataset.dragging).toBe("true");
    act(() => void window.dispatchEvent(pointer("pointermove", 100)));
    act(() => void window.dispatchEvent(pointer("pointerup", 100)));
    expect(onReorder).toHaveBeenCalledWith("a", 3);
  });

  it("reports nothing for a short press or a cancelled drag, and a handle starts at once", () => {
    vi.useFakeTimers();
    const onReorder = vi.fn();
    renderList(onReorder);
    act(() => void row("b").dispatchEvent(pointer("pointerdown", 0)));
    act(() => void row("b").dispatchEvent(pointer("pointerup", 0)));
    act(() => vi.advanceTimersByTime(400));
    expect(row("b").dataset.dragging).toBe("false");
    const handle = dom.container.querySelector('[aria-label="Move c"]') as HTMLElement;
    act(() => void handle.dispatchEvent(pointer("pointerdown", 100)));
    expect(row("c").dataset.dragging).toBe("true");
    act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" })));
    act(() => void window.dispatchEvent(pointer("pointerup", 0)));
    expect(onReorder).not.toHaveBeenCalled();
  });
});
