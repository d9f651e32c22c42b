import { registerLaunchAtLogin } from "@corvanta/app-shell/services/launchAtLogin";

import { invoke } from "./shell";

export interface DesktopLaunchAtLoginOptions {
  isEnabledCommand: string;
  setEnabledCommand: string;
  warnPrefix: string;
}

const SETTINGS_KEY = "corvanta.settings";

/** The stored preference, only when it is exactly true or false. */
function storedPreference(storage: Pick<Storage, "getItem">): boolean | null {
  try {
    const settings = JSON.parse(storage.getItem(SETTINGS_KEY) ?? "null") as {
      launchAtLoginEnabled?: unknown;
    } | null;
    const value = settings?.launchAtLoginEnabled;
    return value === true || value === false ? value : null;
  } catch {
    return null;
  }
}

/**
 * Launch at login through the host's commands, and the stored preference
 * applied again at every start (the system's entry may have been removed
 * behind the application's back).
 */
export function registerDesktopLaunchAtLogin(
  options: DesktopLaunchAtLoginOptions,
  storage: Pick<Storage, "getItem"> = localStorage,
): void {
  registerLaunchAtLogin({
    isEnabled: () =>
      invoke<boolean>(options.isEnabledCommand).then(
        (on) => on === true,
        () => false,
      ),
    // A refusal is warned and still reaches the caller, which puts the switch back.
    setEnabled: (on) =>
      invoke(options.setEnabledCommand, { enabled: on }).then(
        () => undefined,
        (error: unknown) => {
          console.warn(`[launchAtLogin] ${options.warnPrefix} failed:`, error);
          throw error;
        },
      ),
  });
  const stored = storedPreference(storage);
  if (stored !== null) void invoke(options.setEnabledCommand, { enabled: stored }).catch(() => undefined);
}
