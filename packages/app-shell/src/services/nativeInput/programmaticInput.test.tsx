// @vitest-environment jsdom
import { act } from "react";
import { beforeEach, describe, expect, it } from "vitest";

import { reactRootPerTest } from "@corvanta/ui/testing/reactRoot";

import { emitMouseNavGesture, emitRightClick, useMouseNavHandler, useRightClickHandler } from "./index";

const dom = reactRootPerTest();
let calls: string[];

function Listener({ name, version = 1 }: { name: string; version?: number }) {
  useRightClickHandler((x, y) => calls.push(`${name}@${version} ${x},${y}`));
  useMouseNavHandler((direction) => calls.push(`${name} ${direction}`));
  return null;
}

beforeEach(() => {
  calls = [];
});

describe("programmatic input", () => {
  it("reaches the latest mounted subscriber through its latest handler, then the one below", () => {
    act(() =>
      dom.root.render(
        <>
          <Listener name="list" />
          <Listener name="menu" />
        </>,
      ),
    );
    act(() =>
      dom.root.render(
        <>
          <Listener name="list" />
          <Listener name="menu" version={2} />
        </>,
      ),
    );
    emitRightClick(3, 4);
    emitMouseNavGesture("back");
    act(() => dom.root.render(<Listener name="list" />));
    emitRightClick(5, 6);
    expect(calls).toEqual(["menu@2 3,4", "menu back", "list@1 5,6"]);
  });
});
