import { describe, expect, it, vi } from "vitest";

import { handleDesktopBackPress, type DesktopBackPressSurfaces } from "./desktopBackPress";
import { chooseDesktopScreen, type DesktopScreen, type DesktopScreenInputs } from "./desktopScreen";
import { bottomPaneHeight, readingPaneLayout, toggleReadingPanePosition } from "./inboxLayout";

describe("chooseDesktopScreen", () => {
  const base: DesktopScreenInputs = {
    result: "ready",
    accountCount: 1,
    deviceAccountCount: 0,
    authStatus: "signed-out",
    sessionTokenMissing: false,
    vaultUnlocked: true,
    hasLockedDeferred: false,
    vaultUnlockPromptAvailable: true,
  };
  it.each<[string, Partial<DesktopScreenInputs>, DesktopScreen]>([
    ["start-up still running, nothing restored", { result: null, accountCount: 0 }, "loading"],
    ["start-up running over accounts of the last session", { result: null, accountCount: 2 }, "inbox"],
    ["ready with accounts, a guest", {}, "inbox"],
    ["no accounts", { result: "no-accounts", accountCount: 0 }, "onboarding"],
    ["a failed start-up never shows the inbox", { result: "error", accountCount: 1 }, "onboarding"],
    ["a lost session token", { sessionTokenMissing: true }, "onboarding"],
    [
      "no session token, but an account kept on this device",
      { sessionTokenMissing: true, deviceAccountCount: 1 },
      "inbox",
    ],
    [
      "signed in with the vault locked and no account",
      { authStatus: "signed-in", vaultUnlocked: false, accountCount: 0, result: "no-accounts" },
      "vault-unlock",
    ],
    [
      "signed in, vault locked, one account deferred",
      { authStatus: "signed-in", vaultUnlocked: false, hasLockedDeferred: true },
      "vault-unlock",
    ],
    [
      "signed in with the vault locked and no account, but no unlock prompt on this build",
      {
        authStatus: "signed-in",
        vaultUnlocked: false,
        accountCount: 0,
        result: "no-accounts",
        vaultUnlockPromptAvailable: false,
      },
      "onboarding",
    ],
    ["signed in, vault locked, nothing deferred", { authStatus: "signed-in", vaultUnlocked: false }, "inbox"],
    [
      "a failed start-up skips the unlock prompt",
      { result: "error", authStatus: "signed-in", vaultUnlocked: false, accountCount: 0 },
      "onboarding",
    ],
    [
      "signed in with no token is not a lost session",
      { authStatus: "signed-in", sessionTokenMissing: true },
      "inbox",
    ],
  ])("%s → %s", (_name, patch, screen) => {
    expect(chooseDesktopScreen({ ...base, ...patch })).toBe(screen);
  });
});

describe("handleDesktopBackPress", () => {
  type Flag =
    | "attachmentPreview"
    | "contextMenu"
    | "paletteOpen"
    | "compose"
    | "showSettings"
    | "showAddAccount"
    | "listOnlyReaderOpen"
    | "searchActive"
    | "viewChanged";
  const ORDER: [Flag, keyof DesktopBackPressSurfaces][] = [
    ["attachmentPreview", "closeAttachmentPreview"],
    ["contextMenu", "closeContextMenu"],
    ["paletteOpen", "closePalette"],
    ["compose", "minimizeCompose"],
    ["showSettings", "setShowSettings"],
    ["showAddAccount", "setShowAddAccount"],
    ["listOnlyReaderOpen", "setListOnlyReaderOpen"],
    ["searchActive", "clearSearch"],
    ["viewChanged", "resetInboxView"],
  ];

  function surfaces(open: ReadonlySet<Flag>) {
    const actions = {
      closeAttachmentPreview: vi.fn(),
      closeContextMenu: vi.fn(),
      minimizeCompose: vi.fn(() => Promise.resolve()),
      setShowSettings: vi.fn(),
      setShowAddAccount: vi.fn(),
      setListOnlyReaderOpen: vi.fn(),
      clearSearch: vi.fn(),
      closePalette: vi.fn(),
      resetInboxView: vi.fn(),
    };
    const state: DesktopBackPressSurfaces = {
      ...actions,
      attachmentPreview: open.has("attachmentPreview") ? { emailId: "e" } : null,
      contextMenu: open.has("contextMenu") ? { x: 0, y: 0, items: [] } : null,
      compose: open.has("compose") ? { draft: 1 } : null,
      showSettings: open.has("showSettings"),
      showAddAccount: open.has("showAddAccount"),
      listOnlyReaderOpen: open.has("listOnlyReaderOpen"),
      searchActive: open.has("searchActive"),
      paletteOpen: open.has("paletteOpen"),
      inboxViewIsDefault: !open.has("viewChanged"),
    };
    return { state, actions };
  }

  it.each(ORDER.map(([flag, action], index) => [flag, action, index] as const))(
    "with %s and everything after it open, calls only %s",
    (_flag, action, index) => {
      const { state, actions } = surfaces(new Set(ORDER.slice(index).map(([open]) => open)));
      expect(handleDesktopBackPress(state)).toBe(true);
      const called = Object.entries(actions)
        .filter(([, fn]) => fn.mock.calls.length > 0)
        .map(([name]) => name);
      expect(called).toEqual([action]);
    },
  );

  it("closes settings and the add-account overlay with false, and consumes nothing when all is closed", () => {
    const settings = surfaces(new Set(["showSettings"]));
    handleDesktopBackPress(settings.state);
    expect(settings.actions.setShowSettings).toHaveBeenCalledWith(false);
    const nothing = surfaces(new Set());
    expect(handleDesktopBackPress(nothing.state)).toBe(false);
    expect(Object.values(nothing.actions).every((fn) => fn.mock.calls.length === 0)).toBe(true);
  });
});

describe("inbox layout", () => {
  it.each([
    [0, 0, 900],
    [0, 1000, 620],
    [500, 600, 440],
    [179, 1000, 620],
    [300, 1000, 300],
    [5000, 1000, 840],
    [0, 200, 124],
  ])("stored %i in a column of %i shows %i", (stored, measured, shown) => {
    expect(bottomPaneHeight(stored, measured)).toBe(shown);
  });

  it("cycles the reading pane right → bottom → none → right, each with its divider", () => {
    expect([
      toggleReadingPanePosition("right"),
      toggleReadingPanePosition("bottom"),
      toggleReadingPanePosition("none"),
    ]).toEqual(["bottom", "none", "right"]);
    expect(readingPaneLayout("bottom")).toEqual({
      direction: "column",
      divider: "horizontal",
      inverted: true,
    });
    expect(readingPaneLayout("none").divider).toBeNull();
  });
});
