// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { reactRootPerTest } from "../testing/reactRoot";

import { lightTheme } from "../theme/palettes";
import { LetterpressWell } from "./LetterpressWell";
import { currentTooltip, hideTooltip } from "./tooltipStore";
import { wellLook } from "./wellColors";

const colors = lightTheme.colors;

describe("wellLook", () => {
  it.each([
    ["plain", { hovered: false }, { background: colors.bg, border: colors.border, stampFill: null }],
    [
      "plain hovered",
      { hovered: true },
      { background: colors.hover, border: colors.borderSoft, stampFill: null },
    ],
    [
      "accented",
      { hovered: false, accent: "#102030" },
      { background: "rgba(16,32,48,0.1)", border: "rgba(16,32,48,0.3)", stampFill: null },
    ],
    [
      "accented hovered",
      { hovered: true, accent: "#102030" },
      { background: "rgba(16,32,48,0.16)", border: "rgba(16,32,48,0.42)", stampFill: null },
    ],
    [
      "stamped",
      { hovered: false, stamp: "#ff0000" },
      { background: colors.bg, border: "rgba(255,0,0,0.35)", stampFill: "rgba(255,0,0,0.1)" },
    ],
    [
      "stamped hovered",
      { hovered: true, stamp: "#ff0000" },
      { background: colors.hover, border: "rgba(255,0,0,0.35)", stampFill: "rgba(255,0,0,0.14)" },
    ],
  ])("%s", (_name, state, look) => {
    expect(wellLook(colors, state)).toEqual(look);
  });
});

describe("LetterpressWell", () => {
  afterEach(() => {
    const open = currentTooltip();
    if (open) hideTooltip(open.id);
  });

  // Registered after the clean-up above, so the root is unmounted before it runs.
  const dom = reactRootPerTest();

  const button = (name: string) =>
    dom.container.querySelector(`button[aria-label="${name}"]`) as HTMLButtonElement;
  const hover = (element: HTMLElement, over: boolean) =>
    act(() => {
      element.dispatchEvent(new MouseEvent(over ? "mouseover" : "mouseout", { bubbles: true }));
    });

  it("is named by its caption, presses, and shows the caption as a tooltip while hovered", () => {
    const onPress = vi.fn();
    act(() => dom.root.render(<LetterpressWell caption="Archive" onPress={onPress} />));
    const well = button("Archive");
    act(() => well.click());
    expect(onPress).toHaveBeenCalledOnce();
    hover(well, true);
    expect(currentTooltip()?.text).toBe("Archive");
    hover(well, false);
    expect(currentTooltip()).toBeNull();
  });

  it.each([
    ["disabled", { disabled: true }],
    ["busy", { busy: true }],
  ])("when %s it neither presses nor shows a tooltip", (_name, props) => {
    const onPress = vi.fn();
    act(() => dom.root.render(<LetterpressWell caption="Send" onPress={onPress} {...props} />));
    const well = button("Send");
    act(() => well.click());
    hover(well, true);
    expect(onPress).not.toHaveBeenCalled();
    expect(currentTooltip()).toBeNull();
  });

  it("fades the stamp fill in and out", () => {
    act(() => dom.root.render(<LetterpressWell caption="Flag" activeStamp="#ff0000" />));
    const stamp = dom.container.querySelector('[data-testid="well-stamp"]') as HTMLElement;
    expect(stamp.style.opacity).toBe("1");
    act(() => dom.root.render(<LetterpressWell caption="Flag" activeStamp={null} />));
    expect(stamp.style.opacity).toBe("0");
    expect(stamp.style.background).not.toBe("transparent");
  });
});
