import { registerSettingsScreens } from "@corvanta/app-shell/screens/Settings/registerSettingsScreens";
import { registerLaunchAtLogin } from "@corvanta/app-shell/services/launchAtLogin";
import { useInboxStore } from "@corvanta/app-shell/stores/inboxStore";
import { invoke, listen } from "@corvanta/desktop-shared/platform/shell";

/**
 * The settings window, opened by the tray's "Settings" too, with the system's
 * start-at-login switch (the desktop's autostart entry).
 */
export function registerSettings(): void {
  registerSettingsScreens();
  registerLaunchAtLogin({
    isEnabled: () => invoke<boolean>("win_autostart_is_enabled"),
    setEnabled: async (enabled) => {
      await invoke("win_autostart_set_enabled", { enabled });
    },
  });
  listen("tray-settings", () => useInboxStore.getState().openSettings());
}
