import { createLogger } from "@corvanta/core/observability/logger";
import { api } from "@corvanta/core/platform/backend/api";
import type { VaultUnlockMaterial } from "@corvanta/core/platform/vault/vaultKeychain";
import { DEFAULT_PBKDF2_ITERATIONS, setUnlockedVek } from "@corvanta/core/platform/vault/vaultCrypto";
import {
  generateFreshVaultMaterial,
  lockVaultDueToKekRotation,
  persistUnlockedVek,
  persistVaultMaterial,
  probeVaultWrapCheck,
  unlockVaultFromSignin,
  type FreshVaultMaterial,
} from "@corvanta/core/platform/vault/vaultSignin";

import type { VaultLockReason } from "./authTypes";

const log = createLogger("corvanta.auth");
const messageOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));

export interface VaultStepOutcome {
  lockReason: VaultLockReason | null;
  /** A cache write failed: the user types the password again at the next start. */
  seedFailed: string | null;
}

/** Installs a freshly made key and caches it with the backend's material; a failed cache is reported. */
export async function installFreshVek(
  fresh: FreshVaultMaterial,
  material: VaultUnlockMaterial | null | undefined,
): Promise<string | null> {
  setUnlockedVek(fresh.vek);
  fresh.vek.fill(0);
  try {
    if (material) await persistVaultMaterial(material);
    await persistUnlockedVek();
    return null;
  } catch (error) {
    return messageOf(error);
  }
}

async function unlockWithMaterial(
  password: string,
  material: VaultUnlockMaterial,
  target: number,
): Promise<VaultStepOutcome> {
  try {
    await unlockVaultFromSignin(password, material, target);
  } catch (error) {
    // The backend took the password, but it does not open this key.
    log.warn(`[auth] signIn: vault material did not unlock: ${messageOf(error)}`);
    return { lockReason: "sentinel-mismatch", seedFailed: null };
  }
  let seedFailed: string | null = null;
  try {
    await persistVaultMaterial(material);
    await persistUnlockedVek();
  } catch (error) {
    seedFailed = messageOf(error);
  }
  if ((await probeVaultWrapCheck(material.vaultWrapCheck)) === "mismatch") {
    await lockVaultDueToKekRotation();
    return { lockReason: "sentinel-mismatch", seedFailed };
  }
  return { lockReason: null, seedFailed };
}

/** An account older than the vault: its first material, made here and sent as a password change to itself. */
async function seedFirstMaterial(
  password: string,
  sessionToken: string | null,
  material: VaultUnlockMaterial | null | undefined,
  target: number,
): Promise<VaultStepOutcome> {
  const fresh = await generateFreshVaultMaterial(password, target);
  const answer = await api<{ vaultMaterial?: VaultUnlockMaterial }>({
    method: "POST",
    path: "/api/auth/change-password",
    sessionToken,
    body: {
      currentPassword: password,
      newPassword: password,
      newKekSalt: fresh.kekSalt,
      newWrappedVek: fresh.wrappedVek,
      expectedKekVersion: material?.kekVersion ?? 0,
      vaultWrapCheck: fresh.vaultWrapCheck,
      newKekIterations: fresh.kekIterations,
    },
  });
  if (!answer.ok) {
    fresh.vek.fill(0);
    log.warn(`[auth] signIn: first vault seeding failed status=${answer.status}`);
    return { lockReason: null, seedFailed: null };
  }
  return { lockReason: null, seedFailed: await installFreshVek(fresh, answer.data?.vaultMaterial) };
}

/** The vault part of a sign-in: unlock with the backend's material, or give an older account its first. */
export function unlockVaultAfterSignIn(
  password: string,
  sessionToken: string | null,
  material: VaultUnlockMaterial | null | undefined,
  targetKekIterations: number | undefined,
): Promise<VaultStepOutcome> {
  const target = targetKekIterations ?? DEFAULT_PBKDF2_ITERATIONS;
  if (material?.wrappedVek && material.kekSalt) return unlockWithMaterial(password, material, target);
  return seedFirstMaterial(password, sessionToken, material, target);
}
