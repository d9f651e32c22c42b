// @vitest-environment jsdom
import { act, useRef } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { reactRootPerTest } from "@corvanta/ui/testing/reactRoot";

import { useProgressiveBodies } from "./useProgressiveBodies";

const view = reactRootPerTest();

/** Cards in `order`, each drawing a body frame once its turn has come. */
function Cards({ threadKey, order }: { threadKey: string; order: readonly string[] }) {
  const list = useRef<HTMLDivElement>(null);
  const shown = useProgressiveBodies(list, threadKey, order);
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

const render = (order: readonly string[], threadKey = "t1") =>
  act(() => view.root.render(<Cards threadKey={threadKey} order={order} />));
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
  vi.useFakeTimers({ toFake: ["requestAnimationFrame", "cancelAnimationFrame"] });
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
