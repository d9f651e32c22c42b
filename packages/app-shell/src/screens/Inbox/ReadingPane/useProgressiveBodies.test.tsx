// @vitest-environment jsdom
import { act, useRef } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { reactRootPerTest } from "@corvanta/ui/testing/reactRoot";

import { type BodyViewport, useProgressiveBodies } from "./useProgressiveBodies";

const view = reactRootPerTest();

/** Cards in `order`, each drawing a body frame once its turn has come. */
function Cards({
  threadKey,
  order,
  viewport,
}: {
  threadKey: string;
  order: readonly string[];
  viewport?: BodyViewport;
}) {
  const list = useRef<HTMLDivElement>(null);
  const shown = useProgressiveBodies(list, threadKey, order, viewport);
  return (
    <div ref={list}>
      {order.map((id) => (
        <div key={id} data-thread-card={id}>
          {shown(id) ? <iframe title="email-body" srcDoc={`<p>${id}</p>`} /> : "Loading message…"}
        </div>
      ))}
    </div>
  );
}

const render = (order: readonly string[], threadKey = "t1", viewport?: BodyViewport) =>
  act(() => view.root.render(<Cards threadKey={threadKey} order={order} viewport={viewport} />));
const drawn = () =>
  [...view.container.querySelectorAll("[data-thread-card]")]
    .filter((card) => card.querySelector("iframe"))
    .map((card) => card.getAttribute("data-thread-card"));
const frames = (count: number) => act(() => vi.advanceTimersByTime(count * 16));
const firstBodyLoads = (id: string) =>
  act(() => {
    view.container.querySelector(`[data-thread-card="${id}"] iframe`)?.dispatchEvent(new Event("load"));
  });

beforeEach(() => {
  vi.useFakeTimers({
    toFake: ["requestAnimationFrame", "cancelAnimationFrame", "setTimeout", "clearTimeout"],
  });
});
afterEach(() => {
  vi.useRealTimers();
});

describe("bodies drawn one after another", () => {
  it("draws the opened message's body first and the rest one a frame once it has loaded", () => {
    render(["m4", "m3", "m2", "m1"]);
    expect(drawn()).toEqual(["m4"]);
    frames(3);
    expect(drawn()).toEqual(["m4"]);
    firstBodyLoads("m4");
    frames(1);
    expect(drawn()).toEqual(["m4", "m3"]);
    frames(1);
    expect(drawn()).toEqual(["m4", "m3", "m2"]);
    frames(1);
    expect(drawn()).toEqual(["m4", "m3", "m2", "m1"]);
  });

  it("goes on without the first body's load after a few frames", () => {
    render(["m4", "m3"]);
    frames(10);
    expect(drawn()).toEqual(["m4"]);
    frames(3);
    frames(1);
    expect(drawn()).toEqual(["m4", "m3"]);
  });

  it("keeps every drawn body when another card opens, which then takes its turn", () => {
    render(["m4", "m3"]);
    firstBodyLoads("m4");
    frames(2);
    render(["m4", "m2", "m3"]);
    expect(drawn()).toEqual(["m4", "m3"]);
    frames(1);
    expect(drawn()).toEqual(["m4", "m2", "m3"]);
  });

  it("starts over for another thread", () => {
    render(["m4", "m3"]);
    firstBodyLoads("m4");
    frames(2);
    render(["n2", "n1"], "t2");
    expect(drawn()).toEqual(["n2"]);
  });
});

/** A pane 600 px high at the top of the window, and each card's place in the window's coordinates. */
function paneWithCards(tops: Record<string, number>, cardHeight = 100): BodyViewport {
  const pane = document.createElement("div");
  pane.getBoundingClientRect = () => DOMRect.fromRect({ x: 0, y: 0, width: 800, height: 600 });
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
    const top = tops[this.dataset.threadCard ?? ""];
    return DOMRect.fromRect({ x: 0, y: top ?? 0, width: 800, height: top === undefined ? 0 : cardHeight });
  });
  return { container: pane };
}

describe("bodies out of the pane's view", () => {
  afterEach(() => vi.restoreAllMocks());

  it.each([
    // The card's top in the window (the pane spans 0-600 and reaches one view's height either way).
    { where: "in view", top: 300, nextFrame: true },
    { where: "just above, within one view", top: -650, nextFrame: true },
    { where: "just below, within one view", top: 1150, nextFrame: true },
    { where: "far above", top: -2000, nextFrame: false },
    { where: "far below", top: 3000, nextFrame: false },
  ])("a card $where is drawn in the next frame: $nextFrame", ({ top, nextFrame }) => {
    render(["m4", "m3"], "t1", paneWithCards({ m4: 0, m3: top }));
    firstBodyLoads("m4");
    act(() => vi.advanceTimersToNextFrame());
    expect(drawn().includes("m3")).toBe(nextFrame);
    // Out of view it still comes, in an idle slot.
    act(() => vi.runOnlyPendingTimers());
    expect(drawn()).toEqual(["m4", "m3"]);
  });

  it("draws the cards near the view before those far from it, whatever their order", () => {
    render(["m4", "m3", "m2", "m1"], "t1", paneWithCards({ m4: 0, m3: -5000, m2: -4000, m1: 200 }));
    firstBodyLoads("m4");
    act(() => vi.advanceTimersToNextFrame());
    expect(drawn()).toEqual(["m4", "m1"]);
    act(() => vi.advanceTimersToNextFrame());
    expect(drawn()).toEqual(["m4", "m1"]);
    act(() => vi.runOnlyPendingTimers());
    act(() => vi.advanceTimersToNextFrame());
    expect(drawn()).toEqual(["m4", "m3", "m1"]);
  });

  it("draws a waiting card as soon as a scroll brings it near", () => {
    const tops = { m4: 0, m3: -5000 };
    const viewport = paneWithCards(tops);
    render(["m4", "m3"], "t1", viewport);
    firstBodyLoads("m4");
    act(() => vi.advanceTimersToNextFrame());
    expect(drawn()).toEqual(["m4"]);
    tops.m3 = 100;
    act(() => viewport.container?.dispatchEvent(new Event("scroll")));
    expect(drawn()).toEqual(["m4", "m3"]);
  });
});
