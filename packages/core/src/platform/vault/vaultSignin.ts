import { createLogger } from "../../observability/logger";
import { base64ToBytes, bytesToBase64 } from "../../utils/base64";
import { api } from "../backend/api";
import { loadSessionToken } from "../backend/sessionToken";
import { getVaultKeychain, type VaultUnlockMaterial } from "./vaultKeychain";
import {
  DEFAULT_PBKDF2_ITERATIONS,
  KEY_LENGTH,
  decryptSecretBlob,
  deriveKek,
  encryptSecretBlob,
  encryptSecretBlobWithKey,
  generateKekSalt,
  generateVek,
  getUnlockedVek,
  isVaultUnlocked,
  lockVault,
  setUnlockedVek,
  unwrapVek,
  wrapVek,
} from "./vaultCrypto";
import { VaultCryptoError } from "./vaultCryptoError";

/** The fixed text inside every wrap-check value: decrypting it proves the key is the account's. */
export const WRAP_CHECK_SENTINEL = "corvanta-vault-wrap-check/1";

export interface FreshVaultMaterial {
  kekSalt: string;
  wrappedVek: string;
  /** Raw key bytes, kept by the caller until it installs them. */
  vek: Uint8Array;
  vaultWrapCheck: string;
  kekIterations: number;
}

export type WrapCheckProbe = "ok" | "absent" | "mismatch";

const log = createLogger("corvanta.vault");
const messageOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));

async function wrapUnderPassword(
  password: string,
  vek: Uint8Array,
  iterations: number,
): Promise<{ kekSalt: string; wrappedVek: string }> {
  // A fresh salt each time: a salt is never reused with another count.
  const salt = generateKekSalt();
  const kek = await deriveKek(password, salt, iterations);
  try {
    return { kekSalt: bytesToBase64(salt), wrappedVek: await wrapVek(vek, kek) };
  } finally {
    kek.fill(0);
  }
}

/** New vault material for a password: sign-up, password reset and the first seeding of an older account. */
export async function generateFreshVaultMaterial(
  password: string,
  iterations = DEFAULT_PBKDF2_ITERATIONS,
): Promise<FreshVaultMaterial> {
  const vek = generateVek();
  const wrapped = await wrapUnderPassword(password, vek, iterations);
  // Under the fresh key, never the loaded one: an outbox flush may be encrypting under that.
  const vaultWrapCheck = await encryptSecretBlobWithKey(vek, { sentinel: WRAP_CHECK_SENTINEL });
  return { ...wrapped, vek, vaultWrapCheck, kekIterations: iterations };
}

/** Raises the PBKDF2 count of the backend's wrapped key; never throws and never logs key material. */
export async function maybeMigrateKekIterations(
  password: string,
  vek: Uint8Array,
  current: number,
  target: number,
  expectedKekVersion: number,
): Promise<void> {
  if (target <= current) return;
  try {
    const rewrapped = await wrapUnderPassword(password, vek, target);
    const answer = await api({
      method: "POST",
      path: "/api/auth/rewrap-kek",
      sessionToken: await loadSessionToken(),
      body: {
        newWrappedVek: rewrapped.wrappedVek,
        newKekSalt: rewrapped.kekSalt,
        newKekIterations: target,
        expectedKekVersion,
      },
    });
    if (!answer.ok)
      throw new Error(`[vault-kek-migrate] POST /api/auth/rewrap-kek returned status=${answer.status}`);
    await getVaultKeychain()?.saveMaterial({
      ...rewrapped,
      kekVersion: expectedKekVersion,
      vaultWrapCheck: null,
      kekIterations: target,
    });
    log.info(`[vault-kek-migrate] migrated KEK iterations ${current} -> ${target}`);
  } catch {
    log.warn(
      `[vault-kek-migrate] KEK iteration migration failed (current=${current}, target=${target}); unlock continues unaffected.`,
    );
  }
}

/** Unlocks the vault with the backend password and the material the backend sent; throws on a wrong password. */
export async function unlockVaultFromSignin(
  password: string,
  material: VaultUnlockMaterial,
  targetIterations?: number,
): Promise<void> {
  const { wrappedVek, kekSalt } = material;
  if (!wrappedVek || !kekSalt) {
    throw new VaultCryptoError(
      "bad-format",
      "unlockVaultFromSignin: server returned no vault material — caller should invoke generateFreshVaultMaterial + change-password to initialize",
    );
  }
  // The material's own count: any other gives another KEK, which fails authentication.
  const iterations = material.kekIterations ?? DEFAULT_PBKDF2_ITERATIONS;
  const kek = await deriveKek(password, base64ToBytes(kekSalt), iterations);
  let vek: Uint8Array;
  try {
    vek = await unwrapVek(wrappedVek, kek);
  } finally {
    kek.fill(0);
  }
  try {
    setUnlockedVek(vek);
    if (targetIterations !== undefined) {
      await maybeMigrateKekIterations(password, vek, iterations, targetIterations, material.kekVersion);
    }
  } finally {
    vek.fill(0);
  }
}

/** Caches the backend's material on this device; failures are only logged. */
export async function persistVaultMaterial(material: VaultUnlockMaterial): Promise<void> {
  try {
    await getVaultKeychain()?.saveMaterial(material);
  } catch (error) {
    log.warn(`[vault] persistVaultMaterial failed: ${messageOf(error)}`);
  }
}

/** Caches the unlocked key with a local check value, so the next start is warm; storage failures are thrown. */
export async function persistUnlockedVek(): Promise<void> {
  const service = getVaultKeychain();
  const vek = getUnlockedVek();
  if (!service || !vek) return;
  let check: string;
  try {
    check = await encryptSecretBlob({ sentinel: WRAP_CHECK_SENTINEL });
  } catch (error) {
    log.warn(`[vault] persistUnlockedVek: could not make the local wrap-check: ${messageOf(error)}`);
    return;
  }
  try {
    await service.saveRawVek(vek, check);
  } finally {
    vek.fill(0);
  }
}

/** Whether a wrap-check value opens under the loaded key to the fixed text. */
export async function probeVaultWrapCheck(check: string | null): Promise<WrapCheckProbe> {
  if (!check || !isVaultUnlocked()) return "absent";
  try {
    const blob = await decryptSecretBlob(check);
    return blob.sentinel === WRAP_CHECK_SENTINEL ? "ok" : "mismatch";
  } catch {
    return "mismatch";
  }
}

/** A key rotation elsewhere: lock, and forget the cached raw key; material and session stay. */
export async function lockVaultDueToKekRotation(): Promise<void> {
  log.warn("[vault-kek] lockVaultDueToKekRotation: locking + wiping raw VEK");
  lockVault();
  await getVaultKeychain()
    ?.saveRawVek(null, null)
    .catch(() => undefined);
}

/** Cold start: the cached raw key, if it is intact, unlocks the vault without a password. */
export async function tryRestoreUnlockedVek(): Promise<boolean> {
  const service = getVaultKeychain();
  if (!service) return false;
  if (isVaultUnlocked()) return true;
  let key: Uint8Array | null;
  try {
    key = await service.loadRawVek();
  } catch {
    return false;
  }
  if (!key) return false;
  if (key.length !== KEY_LENGTH) {
    await service.saveRawVek(null, null).catch(() => undefined);
    return false;
  }
  const check = await service.loadLocalWrapCheck();
  if (!check) {
    // Every cache this build writes has its check: a key without one cannot be proved intact.
    log.warn("[vault-cold:hydrate] tryRestoreUnlockedVek: raw VEK without local wrap-check; evicting it");
    key.fill(0);
    await service.saveRawVek(null, null).catch(() => undefined);
    return false;
  }
  setUnlockedVek(key);
  key.fill(0);
  const probe = await probeVaultWrapCheck(check);
  if (probe === "ok") return true;
  log.warn(
    `[vault-cold:hydrate] tryRestoreUnlockedVek: local wrap-check probe returned '${probe}'; locking vault and falling back to password prompt`,
  );
  await lockVaultDueToKekRotation();
  return false;
}

export const vaultIsUnlocked = (): boolean => isVaultUnlocked();

/**
 * The unlock prompt's first try: the cached material with the typed password. False when nothing is
 * cached (the caller then signs in with the backend); throws on a wrong password.
 */
export async function unlockVaultFromKeychain(password: string, targetIterations?: number): Promise<boolean> {
  const service = getVaultKeychain();
  const material = service ? await service.loadMaterial() : null;
  if (!material) return false;
  log.info(`[vault-cold:unlock] unlocking from cached material kekVersion=${material.kekVersion}`);
  await unlockVaultFromSignin(password, material, targetIterations);
  try {
    await persistUnlockedVek();
  } catch (error) {
    log.warn(`[vault-cold:unlock] caching the unlocked key failed: ${messageOf(error)}`);
  }
  return true;
}

/** Sign-out: the key leaves memory and the device's cache. */
export async function lockAndClearVault(): Promise<void> {
  lockVault();
  try {
    await getVaultKeychain()?.clear();
  } catch (error) {
    log.warn(`[vault] lockAndClearVault: clearing the cache failed: ${messageOf(error)}`);
  }
}
