import type { PersistedSettings } from "./snapshot";

/**
 * Where a signed-in user's cross-device settings go. The account vault
 * registers it; without it the settings stay on this device.
 */
export interface SettingsVaultBridge {
  isSignedIn(): boolean;
  pushSettings(patch: PersistedSettings): void;
}

let bridge: SettingsVaultBridge | null = null;

export function registerSettingsVaultBridge(next: SettingsVaultBridge | null): void {
  bridge = next;
}

export function getSettingsVaultBridge(): SettingsVaultBridge | null {
  return bridge;
}
