// @vitest-environment jsdom
import { act, createRef } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { reactRootPerTest } from "@corvanta/ui/testing/reactRoot";

import { useDocumentStyle } from "./documentStyle";
import { ListScrollbar } from "./ListScrollbar";
import { SCROLLBAR_HIDE_AFTER_LEAVE_MS, SCROLLBAR_HIDE_AFTER_SCROLL_MS } from "./scrollbarGeometry";

const testRoot = reactRootPerTest();

describe("useDocumentStyle", () => {
  function Sheet({ css }: { css: string }) {
    useDocumentStyle("list-test", css);
    return null;
  }
  const sheets = () => [...document.head.querySelectorAll('style[data-sheet="list-test"]')];

  it("keeps one element in the head across mounts, rewriting it only for new text", () => {
    act(() => testRoot.root.render(<Sheet css=".a{color:red}" />));
    const [first] = sheets();
    expect(first?.textContent).toBe(".a{color:red}");
    // Another list mounting, then every list gone: the element stays as it was.
    act(() =>
      testRoot.root.render(
        <>
          <Sheet css=".a{color:red}" />
          <Sheet css=".a{color:red}" />
        </>,
      ),
    );
    act(() => testRoot.root.render(null));
    act(() => testRoot.root.render(<Sheet css=".a{color:red}" />));
    expect(sheets()).toEqual([first]);
    act(() => testRoot.root.render(<Sheet css=".a{color:blue}" />));
    expect(sheets()).toEqual([first]);
    expect(first?.textContent).toBe(".a{color:blue}");
  });
});

describe("ListScrollbar", () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "performance"] });
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  function mount() {
    const scroller = createRef<HTMLDivElement>();
    act(() =>
      testRoot.root.render(
        <div>
          <div ref={scroller} />
          <ListScrollbar scroller={scroller} scrollTop={0} viewport={500} content={5_000} />
        </div>,
      ),
    );
    const element = scroller.current as HTMLDivElement;
    const area = element.parentElement as HTMLElement;
    const bar = () => testRoot.container.querySelector('[data-testid="list-scrollbar"]');
    return {
      scroll: () => act(() => element.dispatchEvent(new Event("scroll"))),
      leave: () => act(() => area.dispatchEvent(new Event("pointerleave"))),
      enter: () => act(() => area.dispatchEvent(new Event("pointerenter"))),
      wait: (ms: number) => act(() => vi.advanceTimersByTime(ms)),
      visible: () => bar()?.getAttribute("data-visible") === "true",
    };
  }

  it("stays shown through a scroll and hides once it has rested, with one timer for the whole scroll", () => {
    const bar = mount();
    const timers = vi.spyOn(globalThis, "setTimeout");
    // Two seconds of scroll events, one a frame.
    for (let frame = 0; frame < 120; frame++) {
      bar.scroll();
      bar.wait(16);
      expect(bar.visible()).toBe(true);
    }
    expect(timers.mock.calls.length).toBeLessThanOrEqual(3);
    bar.wait(SCROLLBAR_HIDE_AFTER_SCROLL_MS - 20);
    expect(bar.visible()).toBe(true);
    bar.wait(10);
    expect(bar.visible()).toBe(false);
  });

  it.each([
    { name: "after a scroll", before: ["scroll"], hidesAfter: SCROLLBAR_HIDE_AFTER_SCROLL_MS },
    {
      name: "when the pointer leaves",
      before: ["enter", "leave"],
      hidesAfter: SCROLLBAR_HIDE_AFTER_LEAVE_MS,
    },
    {
      name: "when the pointer leaves during a scroll",
      before: ["scroll", "enter", "scroll", "leave"],
      hidesAfter: SCROLLBAR_HIDE_AFTER_LEAVE_MS,
    },
  ] as const)("hides $hidesAfter ms $name", ({ before, hidesAfter }) => {
    const bar = mount();
    for (const step of before) bar[step]();
    expect(bar.visible()).toBe(true);
    bar.wait(hidesAfter - 1);
    expect(bar.visible()).toBe(true);
    bar.wait(1);
    expect(bar.visible()).toBe(false);
  });

  it("stays shown while the pointer rests over the list", () => {
    const bar = mount();
    bar.enter();
    bar.scroll();
    bar.wait(SCROLLBAR_HIDE_AFTER_SCROLL_MS * 3);
    expect(bar.visible()).toBe(true);
  });
});
