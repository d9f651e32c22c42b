import type { SecretStorage } from "@corvanta/core/platform/secretStorage/secretStorage";

/** Where the one key of both encrypted files is kept in the secret storage. */
export const DATABASE_ENCRYPTION_KEY_STORAGE_KEY = "qewkdpeg:nadrug-orv:q9";

const KEY_LITERAL = /^x'[0-9a-fA-F]{64}'$/;

export function isKeyLiteral(value: string): boolean {
  return KEY_LITERAL.test(value);
}

export interface DatabaseEncryptionKeyProvider {
  getKey(): Promise<string>;
}

export interface KeyProviderOptions {
  /**
   * Asked before a new key is made; throws to refuse, for example when a
   * store that only the missing key could open is on disk.
   */
  beforeCreatingKey?: () => Promise<void>;
  randomBytes?: (count: number) => Uint8Array;
}

function secureRandomBytes(count: number): Uint8Array {
  if (typeof globalThis.crypto?.getRandomValues !== "function") {
    throw new Error("secure random source unavailable for SQLite encryption key");
  }
  return globalThis.crypto.getRandomValues(new Uint8Array(count));
}

function newKeyLiteral(bytes: Uint8Array): string {
  return `x'${Array.from(bytes, (byte) => byte.toString(16).padStart(2, "0")).join("")}'`;
}

/** The key, read once per page; a failed read is forgotten so the next call asks again. */
export function createDatabaseEncryptionKeyProvider(
  secrets: SecretStorage,
  options: KeyProviderOptions = {},
): DatabaseEncryptionKeyProvider {
  let pending: Promise<string> | undefined;

  async function readOrCreate(): Promise<string> {
    const stored = await secrets.get(DATABASE_ENCRYPTION_KEY_STORAGE_KEY);
    if (stored !== null && isKeyLiteral(stored)) return stored.toLowerCase();
    await options.beforeCreatingKey?.();
    const key = newKeyLiteral((options.randomBytes ?? secureRandomBytes)(32));
    await secrets.set(DATABASE_ENCRYPTION_KEY_STORAGE_KEY, key);
    const readBack = await secrets.get(DATABASE_ENCRYPTION_KEY_STORAGE_KEY);
    if (readBack?.toLowerCase() !== key) {
      throw new Error(
        "database encryption key did not persist to secure storage; refusing to open the database with an ephemeral key that would be lost on the next launch",
      );
    }
    return key;
  }

  return {
    getKey() {
      pending ??= readOrCreate().catch((error: unknown) => {
        pending = undefined;
        throw error;
      });
      return pending;
    },
  };
}
