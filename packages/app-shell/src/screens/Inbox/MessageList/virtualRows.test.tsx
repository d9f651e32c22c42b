// @vitest-environment jsdom
import { act, createRef } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { reactRootPerTest } from "@corvanta/ui/testing/reactRoot";

import { email } from "./listFixtures";
import type { MessageListItem } from "./listItems";
import { ROW_HEIGHT } from "./rowStyle";
import { VirtualRows, type ViewableChange } from "./VirtualRows";

const items: MessageListItem[] = Array.from({ length: 500 }, (_, n) => {
  const message = email(`m${n}`, new Date(1_000_000 - n));
  return { kind: "email", key: message.id, email: message };
});

const testRoot = reactRootPerTest();
let frames: FrameRequestCallback[] = [];

/** Runs the frames asked for so far, as the browser would at its next frame. */
function nextFrame(): void {
  const due = frames;
  frames = [];
  act(() => due.forEach((callback) => callback(performance.now())));
}

beforeEach(() => {
  frames = [];
  vi.spyOn(window, "requestAnimationFrame").mockImplementation((callback) => frames.push(callback));
  vi.spyOn(window, "cancelAnimationFrame").mockImplementation(() => undefined);
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] });
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function mount() {
  const scroller = createRef<HTMLDivElement>();
  const rendered: string[] = [];
  const viewable: ViewableChange[] = [];
  act(() =>
    testRoot.root.render(
      <VirtualRows
        scroller={scroller}
        items={items}
        isSelected={() => false}
        render={(item) => {
          rendered.push(item.key);
          return <div role="option" aria-selected={false} />;
        }}
        footer={null}
        onNearEnd={() => undefined}
        onViewable={(change) => viewable.push(change)}
      />,
    ),
  );
  const element = scroller.current as HTMLDivElement;
  let top = 0;
  const offsetReads = { count: 0 };
  Object.defineProperty(element, "scrollTop", {
    get: () => {
      offsetReads.count++;
      return top;
    },
  });
  const scrollTo = (px: number, events = 1) => {
    top = px;
    for (let n = 0; n < events; n++) act(() => element.dispatchEvent(new Event("scroll")));
  };
  return {
    rendered,
    viewable,
    scrollTo,
    offsetReads,
    keys: () => [...element.querySelectorAll("[data-key]")].map((el) => el.getAttribute("data-key")),
  };
}

describe("VirtualRows while scrolling", () => {
  it("reads the offset once a frame and renders only the rows that enter the window", () => {
    const list = mount();
    nextFrame();
    const before = list.keys();
    list.rendered.length = 0;
    list.offsetReads.count = 0;

    // Three scroll events in one frame, four rows down: one read, the four new rows rendered once.
    list.scrollTo(4 * ROW_HEIGHT, 3);
    expect(list.keys()).toEqual(before);
    expect(list.offsetReads.count).toBe(0);
    nextFrame();
    expect(list.offsetReads.count).toBe(1);
    const after = list.keys();
    const entered = after.filter((key) => !before.includes(key));
    expect(entered).toHaveLength(4);
    expect([...list.rendered].sort()).toEqual([...entered].sort());
    expect(
      after.every(
        (key, index) => index === 0 || Number(key?.slice(1)) === Number(after[index - 1]?.slice(1)) + 1,
      ),
    ).toBe(true);
  });

  it("reports the rows on screen once the scroll rests, with its direction", () => {
    const list = mount();
    nextFrame();
    act(() => vi.advanceTimersByTime(60));
    list.viewable.length = 0;
    for (let step = 1; step <= 5; step++) {
      list.scrollTo(step * ROW_HEIGHT);
      nextFrame();
      act(() => vi.advanceTimersByTime(20));
    }
    expect(list.viewable).toEqual([]);
    act(() => vi.advanceTimersByTime(60));
    // Nothing is laid out here: the list takes its 800 px default, rows 5 to 16 (a tenth of it) on screen.
    expect(list.viewable).toEqual([{ first: 5, last: 16, direction: "down" }]);
  });
});
