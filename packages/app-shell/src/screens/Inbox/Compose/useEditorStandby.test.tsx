// @vitest-environment jsdom
import { act, useEffect } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { EDITOR_STANDBY_DELAY_MS, useEditorStandby } from "./useEditorStandby";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
/** What the hook answered on each render, the last one latest. */
const answers: boolean[] = [];
const standby = () => answers.at(-1);

function Probe({ open }: { open: boolean }) {
  const wanted = useEditorStandby(open);
  useEffect(() => {
    answers.push(wanted);
  });
  return null;
}

const render = (open: boolean) => act(() => root.render(<Probe open={open} />));

beforeEach(() => {
  vi.useFakeTimers();
  answers.length = 0;
  root = createRoot(document.createElement("div"));
});
afterEach(() => {
  act(() => root.unmount());
  vi.useRealTimers();
});

const advance = (ms: number) => act(() => vi.advanceTimersByTime(ms));

describe("useEditorStandby", () => {
  it("loads the editor once the page has been left alone for the delay", () => {
    render(false);
    advance(EDITOR_STANDBY_DELAY_MS - 1);
    expect(standby()).toBe(false);
    advance(1);
    expect(standby()).toBe(true);
  });

  it.each([
    [
      "scrolling a list",
      () => document.body.appendChild(document.createElement("div")).dispatchEvent(new Event("scroll")),
    ],
    ["typing", () => window.dispatchEvent(new KeyboardEvent("keydown", { key: "j" }))],
    ["pressing", () => window.dispatchEvent(new Event("pointerdown"))],
    ["turning the wheel", () => window.dispatchEvent(new Event("wheel"))],
  ])("waits while the user keeps %s, then the delay after the last of it", (_, input) => {
    render(false);
    for (let n = 0; n < 5; n++) {
      advance(EDITOR_STANDBY_DELAY_MS / 2);
      act(input);
    }
    expect(standby()).toBe(false);
    advance(EDITOR_STANDBY_DELAY_MS - 1);
    expect(standby()).toBe(false);
    advance(1);
    expect(standby()).toBe(true);
  });

  it("loads at once when a draft opens, and stays loaded after it closes", () => {
    render(false);
    render(true);
    expect(standby()).toBe(true);
    render(false);
    expect(standby()).toBe(true);
  });
});
