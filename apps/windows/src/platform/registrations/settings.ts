import { registerSettingsScreens } from "@corvanta/app-shell/screens/Settings/registerSettingsScreens";
import { useInboxStore } from "@corvanta/app-shell/stores/inboxStore";
import { listen } from "@corvanta/desktop-shared/platform/shell";

/** The settings window, opened by the tray's "Settings" too. */
export function registerSettings(): void {
  registerSettingsScreens();
  listen("tray-settings", () => useInboxStore.getState().openSettings());
}
