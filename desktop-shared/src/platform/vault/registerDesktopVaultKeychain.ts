import type { SecretStorage } from "@corvanta/core/platform/secretStorage/secretStorage";
import { SecretVaultKeychain } from "@corvanta/core/platform/vault/secretVaultKeychain";
import { registerVaultKeychain } from "@corvanta/core/platform/vault/vaultKeychain";

/** The vault key cache over the desktop's secret chain (the bag in the credential store, its fallback file). */
export function registerDesktopVaultKeychain(storage: SecretStorage): void {
  registerVaultKeychain(new SecretVaultKeychain(storage));
}
