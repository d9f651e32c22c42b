import { afterEach, describe, expect, it } from "vitest";

import { registerPlatformCapabilityReport } from "@corvanta/core/platform/capabilities";
import type { SyncState } from "@corvanta/core/sync/syncStatus";

import { buildAvatarMenu, userInitials } from "./avatarMenu";
import { isDesktopWindowsShell } from "./layoutConstants";
import { shouldShowSignInUpsell } from "./SignInUpsellBanner";
import {
  computeSyncIndicatorAccountIds,
  shouldRenderRightClusterSyncIndicator,
  syncIndicatorLabel,
} from "./syncIndicatorModel";
import { vaultStatusLine } from "./vaultStatus";

const statuses = (entries: Record<string, SyncState>) =>
  new Map(Object.entries(entries).map(([id, state]) => [id, { state }]));

describe("the sync indicator", () => {
  it.each([
    [{ a: "idle", b: "error" }, [], null],
    [{ a: "bootstrapping", b: "idle", c: "auth_required" }, ["a"], "Syncing\u2026"],
    [{ a: "bootstrapping", b: "syncing", c: "offline" }, ["a", "b"], "Syncing 2 accounts\u2026"],
  ] as const)("%j syncs %j, reading %j", (entries, ids, label) => {
    const found = computeSyncIndicatorAccountIds(statuses(entries));
    expect(found).toEqual(ids);
    expect(syncIndicatorLabel(found.length)).toBe(label);
  });

  it("hides while a draft is open", () => {
    expect(shouldRenderRightClusterSyncIndicator("desktop", false)).toBe(true);
    expect(shouldRenderRightClusterSyncIndicator("desktop", true)).toBe(false);
  });
});

describe("the vault status line", () => {
  const NOW = 1_000_000_000;
  it.each([
    [{ pendingCount: 1, lastError: "x", lastSyncedAt: null }, "Syncing 1 change\u2026"],
    [{ pendingCount: 2, lastError: null, lastSyncedAt: NOW }, "Syncing 2 changes\u2026"],
    [{ pendingCount: 0, lastError: "502", lastSyncedAt: NOW }, "Cloud sync error \u2014 will retry"],
    [{ pendingCount: 0, lastError: null, lastSyncedAt: null }, "Cloud sync: not synced yet"],
    [{ pendingCount: 0, lastError: null, lastSyncedAt: NOW - 5_000 }, "Cloud sync: up to date"],
    [{ pendingCount: 0, lastError: null, lastSyncedAt: NOW - 42_000 }, "Cloud sync: 42s ago"],
    [{ pendingCount: 0, lastError: null, lastSyncedAt: NOW - 90_000 }, "Cloud sync: 2m ago"],
    [{ pendingCount: 0, lastError: null, lastSyncedAt: NOW - 3 * 3_600_000 }, "Cloud sync: 3h ago"],
    [{ pendingCount: 0, lastError: null, lastSyncedAt: NOW - 50 * 3_600_000 }, "Cloud sync: 2d ago"],
  ])("%j reads %j", (status, line) => {
    expect(vaultStatusLine(status, NOW)).toBe(line);
  });
});

describe("the sign-up pill", () => {
  it.each([
    ["signed-out", 1, null, true],
    ["signed-out", 0, null, false],
    ["signed-out", 2, "2026-01-01T00:00:00.000Z", false],
    ["signed-in", 2, null, false],
    ["checking", 2, null, false],
  ] as const)("%s with %i accounts, dismissed %j: shown %j", (status, accountCount, dismissedAt, shown) => {
    expect(shouldShowSignInUpsell({ status, accountCount, dismissedAt })).toBe(shown);
  });
});

describe("the account menu", () => {
  const actions = { openSettings() {}, addAccount() {}, signOut() {}, signIn() {} };
  const labels = (user: Parameters<typeof buildAvatarMenu>[0], vault: string | null) =>
    buildAvatarMenu(user, vault, actions).map((entry) =>
      entry.kind === "separator" ? "—" : `${entry.label}${entry.disabled ? " (info)" : ""}`,
    );

  it("names a signed-in user, with the address and the vault line", () => {
    const ada = { email: "ada@example.test", firstName: "Ada", lastName: "Lovelace" };
    expect(labels(ada, "Cloud sync: up to date")).toEqual([
      "Signed in as Ada Lovelace (info)",
      "ada@example.test (info)",
      "Cloud sync: up to date (info)",
      "—",
      "Settings\u2026",
      "Add Account\u2026",
      "—",
      "Sign out",
    ]);
    expect(userInitials(ada)).toBe("AL");
  });

  it("falls back to the address without a name, and offers sign-in when signed out", () => {
    const nameless = { email: "bo@example.test", firstName: null, lastName: " " };
    expect(labels(nameless, null).slice(0, 2)).toEqual(["Signed in as bo@example.test (info)", "—"]);
    expect(userInitials(nameless)).toBe("B");
    expect(labels(null, "ignored")).toEqual([
      "Not signed in to Corvanta (info)",
      "—",
      "Sign in or create account\u2026",
      "Settings\u2026",
      "Add Account\u2026",
    ]);
  });
});

describe("the Windows bar layout", () => {
  afterEach(() =>
    registerPlatformCapabilityReport({ platform: "web", shell: "web", capabilities: {} as never }),
  );

  it("follows the registered platform report, not the user agent", () => {
    registerPlatformCapabilityReport({ platform: "windows", shell: "desktop", capabilities: {} as never });
    expect(isDesktopWindowsShell()).toBe(true);
    registerPlatformCapabilityReport({ platform: "linux", shell: "desktop", capabilities: {} as never });
    expect(isDesktopWindowsShell()).toBe(false);
  });
});
