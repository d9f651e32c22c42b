// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { reactRootPerTest } from "@corvanta/ui/testing/reactRoot";

import { darkTheme, lightTheme, porcelainAirTheme } from "@corvanta/ui/theme";

import { dispatch, resetShortcutsForTests } from "../shortcuts/dispatcher";
import { inboxOverlayActive, type InboxOverlayFlags } from "../stores/inboxOverlay";
import { ActionMenuRow, FloatingSurface, OverlayHost, type OverlayScrim } from "./OverlayHost";
import {
  desktopCardEdge,
  desktopPaneEdge,
  mobileCardSurface,
  mobileHairline,
  mobilePressedSurface,
} from "./surfaces";

afterEach(() => {
  resetShortcutsForTests();
});

// Registered after the clean-up above, so the root is unmounted before it runs.
const dom = reactRootPerTest();

const named = (name: string) => dom.container.querySelector(`[aria-label="${name}"]`) as HTMLElement | null;

describe("OverlayHost", () => {
  it("draws nothing while hidden", () => {
    act(() => dom.root.render(<OverlayHost visible={false} onDismiss={() => undefined} />));
    expect(dom.container.innerHTML).toBe("");
  });

  it.each<[OverlayScrim, boolean, string]>([
    ["transparent", true, "transparent"],
    ["dim", true, "rgba(0, 0, 0, 0.35)"],
    ["none", false, ""],
  ])("scrim %s: a catcher %s painted %s", (scrim, catches, background) => {
    const onDismiss = vi.fn();
    act(() => dom.root.render(<OverlayHost scrim={scrim} onDismiss={onDismiss} />));
    const catcher = named("Close overlay");
    expect(catcher !== null).toBe(catches);
    if (!catcher) return;
    expect(catcher.style.background).toBe(background);
    act(() => catcher.click());
    expect(onDismiss).toHaveBeenCalledOnce();
  });

  it("keeps clicks on its children and closes on Escape", () => {
    const onDismiss = vi.fn();
    const onPress = vi.fn();
    act(() =>
      dom.root.render(
        <OverlayHost onDismiss={onDismiss} accessibilityLabel="Close menu">
          <FloatingSurface role="menu" aria-label="Message actions">
            <ActionMenuRow label="Archive" onPress={onPress} />
          </FloatingSurface>
        </OverlayHost>,
      ),
    );
    act(() => named("Archive")?.click());
    expect(onPress).toHaveBeenCalledOnce();
    expect(onDismiss).not.toHaveBeenCalled();
    act(() => void dispatch({ key: "escape" }));
    expect(onDismiss).toHaveBeenCalledOnce();
  });
});

describe("ActionMenuRow", () => {
  it.each([
    ["plain hovered", false, "mouseover", mobilePressedSurface(porcelainAirTheme, true)],
    ["destructive hovered (outside a provider: porcelain air)", true, "mouseover", "rgba(165,84,72,0.12)"],
    ["destructive pressed", true, "mousedown", "rgba(165,84,72,0.16)"],
  ])("%s takes its surface", (_name, destructive, event, background) => {
    act(() =>
      dom.root.render(<ActionMenuRow label="Delete" destructive={destructive} onPress={() => undefined} />),
    );
    const row = named("Delete") as HTMLElement;
    act(() => void row.dispatchEvent(new MouseEvent(event, { bubbles: true })));
    const probe = document.createElement("div");
    probe.style.background = background;
    expect(row.style.background).toBe(probe.style.background);
  });

  it("does nothing and dims when disabled", () => {
    const onPress = vi.fn();
    act(() => dom.root.render(<ActionMenuRow label="Move" disabled onPress={onPress} />));
    act(() => named("Move")?.click());
    expect(onPress).not.toHaveBeenCalled();
    expect(named("Move")?.style.opacity).toBe("0.4");
  });
});

describe("surfaces", () => {
  it.each([
    ["light pane edge", desktopPaneEdge(lightTheme), "rgba(38,52,44,0.105)"],
    ["dark pane edge", desktopPaneEdge(darkTheme), "rgba(232,232,236,0.035)"],
    ["dark card edge", desktopCardEdge(darkTheme), darkTheme.colors.borderSoft],
    ["light hairline", mobileHairline(lightTheme), "rgba(38,52,44,0.075)"],
    ["hairline of a given opacity", mobileHairline(darkTheme, 0.2), "rgba(232,232,236,0.2)"],
    ["light card surface", mobileCardSurface(lightTheme), lightTheme.colors.readBg],
    ["dark card surface", mobileCardSurface(darkTheme), darkTheme.colors.panel],
  ])("%s", (_name, value, expected) => {
    expect(value).toBe(expected);
  });
});

describe("inboxOverlayActive", () => {
  const closed: InboxOverlayFlags = { showAddAccount: false, showSettings: false, attachmentPreview: null };
  it.each<[string, Partial<InboxOverlayFlags>, boolean]>([
    ["nothing open", {}, false],
    ["add account", { showAddAccount: true }, true],
    ["settings", { showSettings: true }, true],
    ["reconnecting", { reconnectingAccountId: "a1" }, true],
    ["unlocking", { unlockingAccountId: "a1" }, true],
    ["vault merge prompt", { vaultMergePrompt: {} }, true],
    [
      "an attachment preview",
      { attachmentPreview: { accountId: "a", emailId: "e", attachment: {} } as never },
      true,
    ],
    ["null ids", { reconnectingAccountId: null, unlockingAccountId: null, vaultMergePrompt: null }, false],
  ])("%s: %s", (_name, flags, active) => {
    expect(inboxOverlayActive({ ...closed, ...flags })).toBe(active);
  });
});
