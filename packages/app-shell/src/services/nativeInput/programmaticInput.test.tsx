// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { emitMouseNavGesture, emitRightClick, useMouseNavHandler, useRightClickHandler } from "./index";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let container: HTMLElement;
let calls: string[];

function Listener({ name, version = 1 }: { name: string; version?: number }) {
  useRightClickHandler((x, y) => calls.push(`${name}@${version} ${x},${y}`));
  useMouseNavHandler((direction) => calls.push(`${name} ${direction}`));
  return null;
}

beforeEach(() => {
  calls = [];
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

describe("programmatic input", () => {
  it("reaches the latest mounted subscriber through its latest handler, then the one below", () => {
    act(() =>
      root.render(
        <>
          <Listener name="list" />
          <Listener name="menu" />
        </>,
      ),
    );
    act(() =>
      root.render(
        <>
          <Listener name="list" />
          <Listener name="menu" version={2} />
        </>,
      ),
    );
    emitRightClick(3, 4);
    emitMouseNavGesture("back");
    act(() => root.render(<Listener name="list" />));
    emitRightClick(5, 6);
    expect(calls).toEqual(["menu@2 3,4", "menu back", "list@1 5,6"]);
  });
});
