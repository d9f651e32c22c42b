import { createLogger } from "@corvanta/core/observability/logger";
import { breadcrumb } from "@corvanta/core/observability/telemetry";
import { decideKekVersionAction } from "@corvanta/core/platform/vault/kekVersionAction";
import { isVaultUnlocked, lockVault } from "@corvanta/core/platform/vault/vaultCrypto";
import { getVaultKeychain } from "@corvanta/core/platform/vault/vaultKeychain";
import {
  lockVaultDueToKekRotation,
  probeVaultWrapCheck,
  tryRestoreUnlockedVek,
  type WrapCheckProbe,
} from "@corvanta/core/platform/vault/vaultSignin";

import { useAuthStore } from "../stores/authStore";
import type { VaultPullResult } from "./vaultPull";

const log = createLogger("corvanta.vault.apply");

export async function cachedKekVersion(): Promise<number | null> {
  const material = await getVaultKeychain()
    ?.loadMaterial()
    .catch(() => null);
  return material ? material.kekVersion : null;
}

/**
 * A key version other than the cached one: a password change elsewhere (the payload's check still opens
 * under our key) goes on; a reset locks the vault before any record is decrypted with a stale key.
 * False when the apply must stop.
 */
export async function passesKekVersionCheck(payload: VaultPullResult): Promise<boolean> {
  if (!getVaultKeychain()) return true;
  const cached = await cachedKekVersion();
  if (cached === null || cached === payload.kekVersion) return true;
  const older = cached < payload.kekVersion;
  if (older && !isVaultUnlocked()) await tryRestoreUnlockedVek();
  let probe: WrapCheckProbe = "absent";
  if (older && payload.vaultWrapCheck && isVaultUnlocked())
    probe = await probeVaultWrapCheck(payload.vaultWrapCheck);
  const action = decideKekVersionAction(cached, payload.kekVersion, probe);
  if (action !== "lock") {
    log.info(`[vaultApply] key version ${cached} -> ${payload.kekVersion}: ${action}`);
    return true;
  }
  log.warn(
    `[vaultApply] key version ${cached} -> ${payload.kekVersion} and the wrap check is ${probe}; locking the vault`,
  );
  breadcrumb("vault", "vault.kek-rotation-detected", { source: "apply" }, "warning");
  await lockVaultDueToKekRotation();
  useAuthStore.getState().setVaultLockReason("kek_version_stale");
  return false;
}

/** The payload's wrap check must open under the loaded key; false (and locked) when it does not. */
export async function passesWrapCheck(payload: VaultPullResult): Promise<boolean> {
  if (!payload.vaultWrapCheck || !isVaultUnlocked()) return true;
  if ((await probeVaultWrapCheck(payload.vaultWrapCheck)) !== "mismatch") return true;
  log.warn("[vaultApply] the vault's wrap check does not open under this device's key; locking the vault");
  lockVault();
  useAuthStore.getState().setVaultLockReason("sentinel-mismatch");
  breadcrumb("vault", "vault.sentinel-mismatch", {}, "warning");
  return false;
}

/** After a complete apply: the cache carries the key version the vault now has. */
export async function recacheKekVersion(kekVersion: number): Promise<void> {
  const keychain = getVaultKeychain();
  const material = await keychain?.loadMaterial().catch(() => null);
  if (!keychain || !material || material.kekVersion === kekVersion) return;
  await keychain
    .saveMaterial({ ...material, kekVersion })
    .catch((error: unknown) => log.warn(`[vaultApply] caching the key version failed: ${String(error)}`));
}
