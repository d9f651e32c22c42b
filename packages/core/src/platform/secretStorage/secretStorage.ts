// The chain a device secret travels, top to bottom:
//   getSecretStorage() (this file; the page entry registers it)
//   → ConsolidatedSecretStorage (./consolidatedSecretStorage.ts: every secret in one bag)
//   → the desktop fallback storage (desktop-shared/src/platform/secrets/desktopFallbackStorage.ts:
//     the credential store first; while it is unavailable, the user-only file of fallbackFile.ts beside it,
//     each entry sealed by ./vaultCipher.ts)
//   → DesktopKeychainSecretStorage (desktop-shared/src/platform/secrets/desktopKeychainSecretStorage.ts:
//     the bridge's keychain_get/keychain_set/keychain_remove commands)
//   → the host's keychain commands (host/src/keychain/keychain_commands.cpp, entries split by chunked_secrets.cpp)
//   → the CredentialStore (host/src/keychain/credential_store.h; the Secret Service store on the desktop).
import { loudSlot } from "../serviceRegistry";

/** A best-effort access hint; every layer on the desktop ignores it. */
export interface SecretStorageSetOptions {
  biometric?: boolean;
}

/**
 * Where the page keeps secrets on this device. Names are opaque strings;
 * `get` answers null when nothing is stored, and removing an absent name
 * succeeds. A failure is thrown, never reported as "absent".
 */
export interface SecretStorage {
  set(key: string, secret: string, options?: SecretStorageSetOptions): Promise<void>;
  get(key: string): Promise<string | null>;
  remove(key: string): Promise<void>;
  clear(): Promise<void>;
}

/** A map-backed storage for places where nothing may persist. */
export class InMemorySecretStorage implements SecretStorage {
  private readonly values = new Map<string, string>();

  async set(key: string, secret: string): Promise<void> {
    this.values.set(key, secret);
  }

  async get(key: string): Promise<string | null> {
    return this.values.get(key) ?? null;
  }

  async remove(key: string): Promise<void> {
    this.values.delete(key);
  }

  async clear(): Promise<void> {
    this.values.clear();
  }
}

const slot = loudSlot<SecretStorage>("SecretStorage", "registerSecretStorage");

/** The platform's persistent secret storage (on the desktop: the consolidated bag). */
export const registerSecretStorage = (storage: SecretStorage): void => slot.register(storage);
export const getSecretStorage = (): SecretStorage => slot.get();
export const hasSecretStorage = (): boolean => slot.has();
