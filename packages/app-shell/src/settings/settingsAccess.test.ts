import { describe, expect, it } from "vitest";

import { loadSettings, mergeSettingsWithPreservedExternalFields, saveSettings } from "./settingsAccess";

describe("settings access", () => {
  it("names the missing registration (this file registers no service)", () => {
    const message =
      "[app-shell] settings service not registered — call registerSettingsService() in bootstrap";
    expect(() => loadSettings()).toThrow(message);
    expect(() => saveSettings({})).toThrow(message);
  });

  it("carries only the other owners' keys that the new object lacks and the stored one holds", () => {
    const merged = mergeSettingsWithPreservedExternalFields(
      { themeMode: "dark", contactWriteBannerDismissed: { a: true } },
      {
        themeMode: "light",
        sidebarWidth: 300,
        contactWriteBannerDismissed: { b: true },
        signInUpsellDismissedAt: "2026-01-01",
        firstAccountPromptDismissedAt: undefined,
        lastAppliedAccountOrderVersion: 0,
      },
    );
    expect(merged).toEqual({
      themeMode: "dark",
      contactWriteBannerDismissed: { a: true },
      signInUpsellDismissedAt: "2026-01-01",
      lastAppliedAccountOrderVersion: 0,
    });
  });
});
