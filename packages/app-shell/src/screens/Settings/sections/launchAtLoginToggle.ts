import type { LaunchAtLoginService } from "../../../services/launchAtLogin";

export interface LaunchAtLoginToggleDeps {
  service: LaunchAtLoginService;
  /** Shows the switch's new state at once. */
  show(enabled: boolean): void;
  /** The stored preference, re-applied at each start. */
  store(enabled: boolean): void;
  saving(on: boolean): void;
  toast(message: string): void;
}

export const LAUNCH_AT_LOGIN_ERROR = "Could not update the launch-at-login setting.";

/**
 * Shows the change at once and saves it to the system; a failed write puts
 * the switch and the stored preference back, so no start re-applies it.
 */
export async function persistLaunchAtLoginToggle(
  enabled: boolean,
  previous: boolean,
  deps: LaunchAtLoginToggleDeps,
): Promise<boolean> {
  deps.show(enabled);
  deps.store(enabled);
  deps.saving(true);
  try {
    await deps.service.setEnabled(enabled);
    return true;
  } catch (error) {
    console.warn("[settings] launch at login:", error);
    deps.show(previous);
    deps.store(previous);
    deps.toast(LAUNCH_AT_LOGIN_ERROR);
    return false;
  } finally {
    deps.saving(false);
  }
}
