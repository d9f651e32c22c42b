import { loudSlot } from "@corvanta/core/platform/serviceRegistry";

/** The system's start-at-login switch; answers and failures come from the platform. */
export interface LaunchAtLoginService {
  isEnabled(): Promise<boolean>;
  setEnabled(enabled: boolean): Promise<void>;
}

const slot = loudSlot<LaunchAtLoginService>("launchAtLogin", "registerLaunchAtLogin");

export const registerLaunchAtLogin = slot.register;
export const resetLaunchAtLogin = slot.reset;

/** Null on a platform that registered none. */
export const getLaunchAtLogin = (): LaunchAtLoginService | null => (slot.has() ? slot.get() : null);
