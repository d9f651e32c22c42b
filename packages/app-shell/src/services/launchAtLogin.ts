import { loudSlot } from "@corvanta/core/platform/serviceRegistry";

/** Starting the application when the user logs in. */
export interface LaunchAtLogin {
  isEnabled(): Promise<boolean>;
  setEnabled(on: boolean): Promise<void>;
}

const slot = loudSlot<LaunchAtLogin>("launchAtLogin", "registerLaunchAtLogin");

export const registerLaunchAtLogin = slot.register;
export const getLaunchAtLogin = (): LaunchAtLogin => slot.get();
