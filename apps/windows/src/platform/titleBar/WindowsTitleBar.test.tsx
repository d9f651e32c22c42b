// @vitest-environment jsdom
import { act } from "react";
import { beforeEach, describe, expect, it } from "vitest";

import { reactRootPerTest } from "@corvanta/ui/testing/reactRoot";

import { installRecordingHost } from "../../testing/recordingHost";

import { WindowsTitleBar } from "./WindowsTitleBar";

const colors = { text: "rgb(1, 1, 1)", hover: "rgb(2, 2, 2)", danger: "rgb(3, 3, 3)" };
const dom = reactRootPerTest();
let calls: string[];
/** The window as the host sees it. */
let maximized: boolean;
/** Answers of is_maximized held back until the test releases them. */
let heldReads: Array<() => void> | undefined;

beforeEach(() => {
  maximized = false;
  heldReads = undefined;
  ({ calls } = installRecordingHost({
    "plugin:window|is_maximized": () => {
      const answer = maximized;
      if (!heldReads) return answer;
      return new Promise((resolve) => heldReads?.push(() => resolve(answer)));
    },
    "plugin:window|toggle_maximize": () => {
      maximized = !maximized;
      return null;
    },
  }));
});

/** Lets the host's answers arrive and the title bar re-render. */
async function settle() {
  await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
}

async function mount() {
  act(() => dom.root.render(<WindowsTitleBar colors={colors} />));
  await settle();
}

function buttons(): HTMLButtonElement[] {
  return [...dom.container.querySelectorAll("button")];
}

function button(label: string): HTMLButtonElement {
  const found = buttons().find((candidate) => candidate.getAttribute("aria-label") === label);
  if (!found)
    throw new Error(
      `no ${label} button among ${buttons()
        .map((b) => b.title)
        .join(", ")}`,
    );
  return found;
}

function captions() {
  return buttons().map((b) => ({
    label: b.getAttribute("aria-label"),
    tooltip: b.title,
    glyph: b.textContent,
  }));
}

describe("the caption buttons", () => {
  it.each([
    [false, "Maximize", "\uE922"],
    [true, "Restore", "\uE923"],
  ])("show the window's state on mount (maximised: %s)", async (isMaximized, label, glyph) => {
    maximized = isMaximized;
    await mount();
    expect(captions()).toEqual([
      { label: "Minimize", tooltip: "Minimize", glyph: "\uE921" },
      { label, tooltip: label, glyph },
      { label: "Close", tooltip: "Close", glyph: "\uE8BB" },
    ]);
  });

  it("re-read the state after the window is resized", async () => {
    await mount();
    maximized = true;
    await act(async () => window.dispatchEvent(new Event("resize")));
    await settle();
    expect(buttons()[1]?.getAttribute("aria-label")).toBe("Restore");
  });

  it("keep the newest answer when an older read arrives last", async () => {
    heldReads = [];
    await mount();
    maximized = true;
    act(() => window.dispatchEvent(new Event("resize")));
    await settle();
    const [onMount, afterResize] = heldReads;
    afterResize?.();
    await settle();
    onMount?.();
    await settle();
    expect(buttons()[1]?.getAttribute("aria-label")).toBe("Restore");
  });

  it.each([
    ["Minimize", "plugin:window|minimize"],
    ["Maximize", "plugin:window|toggle_maximize"],
    ["Close", "plugin:window|close"],
  ])("%s calls %s", async (label, command) => {
    await mount();
    act(() => button(label).click());
    await settle();
    expect(calls.filter((call) => call !== "plugin:window|is_maximized")).toEqual([command]);
  });

  it("turn Maximize into Restore and back", async () => {
    await mount();
    act(() => button("Maximize").click());
    await settle();
    act(() => button("Restore").click());
    await settle();
    expect(buttons()[1]?.getAttribute("aria-label")).toBe("Maximize");
  });

  it.each([
    ["Minimize", { backgroundColor: colors.hover, color: colors.text }],
    ["Maximize", { backgroundColor: colors.hover, color: colors.text }],
    ["Close", { backgroundColor: colors.danger, color: "rgb(255, 255, 255)" }],
  ])("colour %s under the pointer", async (label, hovered) => {
    await mount();
    const target = button(label);
    const look = () => ({ backgroundColor: target.style.backgroundColor, color: target.style.color });
    expect(look()).toEqual({ backgroundColor: "transparent", color: colors.text });
    act(() => target.dispatchEvent(new MouseEvent("mouseover", { bubbles: true })));
    expect(look()).toEqual(hovered);
    act(() => target.dispatchEvent(new MouseEvent("mousedown", { bubbles: true })));
    expect(target.style.opacity).toBe("0.85");
    act(() => target.dispatchEvent(new MouseEvent("mouseup", { bubbles: true })));
    expect(target.style.opacity).toBe("1");
    act(() =>
      target.dispatchEvent(new MouseEvent("mouseout", { bubbles: true, relatedTarget: document.body })),
    );
    expect(look()).toEqual({ backgroundColor: "transparent", color: colors.text });
  });

  it("sit in a fixed cluster at the top right, outside every drag region", async () => {
    dom.container.setAttribute("data-corvanta-drag-region", "true");
    await mount();
    const cluster = dom.container.firstElementChild as HTMLElement;
    expect(cluster.style).toMatchObject({ position: "fixed", top: "0px", right: "0px", zIndex: "10000" });
    expect(buttons().map((b) => [b.style.width, b.style.height])).toEqual(Array(3).fill(["47px", "32px"]));
    calls.length = 0;
    for (const target of [cluster, ...buttons()]) {
      target.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: 0, detail: 1 }));
    }
    // The container itself still moves the window: the region works, the cluster opts out.
    dom.container.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: 0, detail: 1 }));
    await settle();
    expect(calls).toEqual(["plugin:window|start_dragging"]);
  });
});
