import type { SettingsObject, SettingsService } from "@corvanta/core/platform/settingsService";

export const SETTINGS_STORAGE_KEY = "corvanta.settings";

/** The settings object as JSON text in local storage. */
export function browserSettingsService(storage: Storage = localStorage): SettingsService {
  return {
    async loadSettings() {
      const text = storage.getItem(SETTINGS_STORAGE_KEY);
      if (text === null) return {};
      try {
        const parsed: unknown = JSON.parse(text);
        // Damaged text loads as empty; the next save overwrites it.
        return typeof parsed === "object" && parsed !== null && !Array.isArray(parsed)
          ? (parsed as SettingsObject)
          : {};
      } catch {
        return {};
      }
    },
    async saveSettings(settings) {
      storage.setItem(SETTINGS_STORAGE_KEY, JSON.stringify(settings));
    },
  };
}
