import { createLogger } from "../../observability/logger";
import { base64ToBytes, bytesToBase64 } from "../../utils/base64";
import type { SecretStorage } from "../secretStorage/secretStorage";
import { DEFAULT_PBKDF2_ITERATIONS } from "./vaultCrypto";
import type { VaultKeychainService, VaultUnlockMaterial } from "./vaultKeychain";

export const VAULT_SECRET_NAMES = {
  wrappedVek: "corvanta:vault-wrapped-vek",
  kekSalt: "corvanta:vault-kek-salt",
  kekVersion: "corvanta:vault-kek-version",
  kekIterations: "corvanta:vault-kek-iterations",
  rawVek: "corvanta:vault-raw-vek",
  localWrapCheck: "corvanta:vault-local-wrap-check",
} as const;

const MATERIAL_STAGES = ["wrappedVek", "kekSalt", "kekVersion", "kekIterations"] as const;

const log = createLogger("corvanta.vault");

const numberOr = (text: string | null, fallback: number): number => {
  const value = text === null ? NaN : Number(text);
  return text !== null && text.trim() !== "" && Number.isFinite(value) ? value : fallback;
};

/** The vault key cache over the device's secret storage. */
export class SecretVaultKeychain implements VaultKeychainService {
  constructor(private readonly storage: SecretStorage) {}

  async loadMaterial(): Promise<VaultUnlockMaterial | null> {
    try {
      const wrappedVek = await this.storage.get(VAULT_SECRET_NAMES.wrappedVek);
      const kekSalt = await this.storage.get(VAULT_SECRET_NAMES.kekSalt);
      const version = await this.storage.get(VAULT_SECRET_NAMES.kekVersion);
      const iterations = await this.storage.get(VAULT_SECRET_NAMES.kekIterations);
      if (!wrappedVek || !kekSalt) return null;
      return {
        wrappedVek,
        kekSalt,
        kekVersion: numberOr(version, 0),
        kekIterations: numberOr(iterations, DEFAULT_PBKDF2_ITERATIONS),
        vaultWrapCheck: null,
      };
    } catch {
      return null;
    }
  }

  async saveMaterial(material: VaultUnlockMaterial): Promise<void> {
    const { wrappedVek, kekSalt } = material;
    if (!wrappedVek || !kekSalt) return;
    const values: Record<(typeof MATERIAL_STAGES)[number], string> = {
      wrappedVek,
      kekSalt,
      kekVersion: String(material.kekVersion),
      kekIterations: String(material.kekIterations ?? DEFAULT_PBKDF2_ITERATIONS),
    };
    for (const stage of MATERIAL_STAGES) {
      try {
        await this.storage.set(VAULT_SECRET_NAMES[stage], values[stage]);
      } catch (error) {
        // A salt that does not belong to the cached wrapped key would derive a wrong KEK later.
        log.warn(
          `[vault] saveMaterial partial-failure at stage=${stage}; clearing all entries to avoid desync`,
        );
        await this.removeAll(MATERIAL_STAGES.map((name) => VAULT_SECRET_NAMES[name]));
        throw error;
      }
    }
  }

  clear(): Promise<void> {
    return this.removeAll(Object.values(VAULT_SECRET_NAMES));
  }

  async saveRawVek(key: Uint8Array | null, localWrapCheck: string | null): Promise<void> {
    if (key === null) {
      await this.storage.remove(VAULT_SECRET_NAMES.localWrapCheck).catch(() => undefined);
      await this.storage.remove(VAULT_SECRET_NAMES.rawVek);
      return;
    }
    if (!localWrapCheck) {
      log.warn("[vault-cold:keychain] saveRawVek: refusing to save raw VEK without localWrapCheck");
      return;
    }
    try {
      await this.storage.set(VAULT_SECRET_NAMES.rawVek, bytesToBase64(key));
      await this.storage.set(VAULT_SECRET_NAMES.localWrapCheck, localWrapCheck);
    } catch (error) {
      await this.removeAll([VAULT_SECRET_NAMES.rawVek, VAULT_SECRET_NAMES.localWrapCheck]);
      throw error;
    }
  }

  async loadRawVek(): Promise<Uint8Array | null> {
    try {
      const text = await this.storage.get(VAULT_SECRET_NAMES.rawVek);
      return text ? base64ToBytes(text) : null;
    } catch {
      return null;
    }
  }

  async loadLocalWrapCheck(): Promise<string | null> {
    try {
      return (await this.storage.get(VAULT_SECRET_NAMES.localWrapCheck)) || null;
    } catch {
      return null;
    }
  }

  private async removeAll(names: readonly string[]): Promise<void> {
    for (const name of names) await this.storage.remove(name).catch(() => undefined);
  }
}
