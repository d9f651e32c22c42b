import { registerDesktopLaunchAtLogin } from "@corvanta/desktop-shared/platform/launchAtLogin";

/** Start at login through the host's autostart entry. */
export function registerWindowsLaunchAtLogin(): void {
  registerDesktopLaunchAtLogin({
    isEnabledCommand: "win_autostart_is_enabled",
    setEnabledCommand: "win_autostart_set_enabled",
    warnPrefix: "win_autostart_set_enabled",
  });
}
