import { ConsolidatedSecretStorage } from "@corvanta/core/platform/secretStorage/consolidatedSecretStorage";
import type { SecretStorage } from "@corvanta/core/platform/secretStorage/secretStorage";
import { getVaultCipher, type VaultCipher } from "@corvanta/core/platform/secretStorage/vaultCipher";

import { isCriticalWrite } from "./criticalSecretNames";
import { DesktopKeychainSecretStorage } from "./desktopKeychainSecretStorage";
import {
  FALLBACK_FILE_NAME,
  parseFallbackFile,
  serializeFallbackFile,
  shellFallbackFileAccess,
  type FallbackEntries,
  type FallbackFileAccess,
} from "./fallbackFile";

export interface DesktopFallbackOptions {
  logTag: string;
  diagnosticTag: string;
  pathSeparator: "/" | "\\";
  /** Values at least this long (UTF-16 units) skip the credential store. */
  sizeThreshold?: number;
  /** Test seams: the real ones are the host's. */
  keychain?: SecretStorage;
  files?: FallbackFileAccess;
  vault?: () => VaultCipher;
}

const message = (error: unknown): string => (error instanceof Error ? error.message : String(error));

/**
 * The credential store first; when it refuses a write and the vault is
 * unlocked, the value goes to "secrets-fallback.json" in the data directory,
 * sealed under the vault key. Values are logged by name and length only.
 */
export function createDesktopFallbackSecretStorage(options: DesktopFallbackOptions) {
  const tag = `[${options.logTag}]`;
  const keychain = options.keychain ?? new DesktopKeychainSecretStorage();
  const files = options.files ?? shellFallbackFileAccess;
  const vault = options.vault ?? getVaultCipher;

  class Storage implements SecretStorage {
    private readonly fileCache = new Map<string, string | null>();
    private path: string | null = null;

    async set(key: string, secret: string): Promise<void> {
      const value = secret ?? "";
      if (options.sizeThreshold === undefined || value.length < options.sizeThreshold) {
        try {
          await keychain.set(key, value);
          await this.removeFromFile(key).catch(() => undefined);
          return;
        } catch (error) {
          console.warn(`${tag} keychain set failed, using file:`, message(error));
        }
      }
      const cipher = vault();
      if (!cipher.isUnlocked()) {
        if (isCriticalWrite(key, value)) {
          throw new Error(
            `${tag} cannot persist critical secret "${key}": keychain unavailable and vault locked`,
          );
        }
        console.warn(`${tag} keychain unavailable + vault locked; dropping set(${key})`);
        return;
      }
      try {
        const envelope = await cipher.encrypt(value);
        const entries = await this.readEntries(true);
        entries[key] = envelope;
        await this.writeEntries(entries);
      } catch (error) {
        throw new Error(`${tag} file set(${key}) failed: ${message(error)}`);
      }
      this.fileCache.set(key, value);
      await keychain.remove(key).catch((error: unknown) => {
        console.warn(`${tag} keychain remove after file set(${key}) failed:`, message(error));
      });
    }

    async get(key: string): Promise<string | null> {
      let keychainError: unknown = undefined;
      let answer: { value: string | null; source: string };
      try {
        const value = await keychain.get(key);
        answer = value !== null ? { value, source: "keychain" } : await this.fromFile(key);
      } catch (error) {
        keychainError = error;
        answer = await this.fromFile(key);
      }
      if (/vault|vek/.test(key)) {
        console.info(
          `[vault-cold:${options.diagnosticTag}] get(${key}) source=${answer.source} length=${answer.value?.length ?? 0}`,
        );
      }
      if (answer.value === null && keychainError !== undefined) throw keychainError;
      return answer.value;
    }

    async remove(key: string): Promise<void> {
      await keychain.remove(key).catch(() => undefined);
      await this.removeFromFile(key).catch(() => undefined);
      this.fileCache.delete(key);
    }

    async clear(): Promise<void> {
      await keychain.clear().catch(() => undefined);
      await this.writeEntries({}).catch(() => undefined);
      this.fileCache.clear();
    }

    private async fromFile(key: string): Promise<{ value: string | null; source: string }> {
      if (this.fileCache.has(key)) return { value: this.fileCache.get(key) ?? null, source: "file-cache" };
      const cipher = vault();
      const entries = await this.readEntries(false);
      const envelope = entries[key];
      if (!cipher.isUnlocked()) {
        // Answering "absent" here would let a caller write an emptier value
        // over the sealed one; the name stays unreadable until unlock.
        if (envelope !== undefined)
          throw new Error(`${tag} "${key}" is in the fallback file and the vault is locked`);
        return { value: null, source: "none" };
      }
      if (envelope === undefined) {
        this.fileCache.set(key, null);
        return { value: null, source: "none" };
      }
      try {
        const value = await cipher.decrypt(envelope);
        this.fileCache.set(key, value);
        return { value, source: "file" };
      } catch (error) {
        console.warn(`${tag} file get(${key}) failed:`, message(error));
        return { value: null, source: "none" };
      }
    }

    private async removeFromFile(key: string): Promise<void> {
      const entries = await this.readEntries(true);
      if (!(key in entries)) return;
      await this.writeEntries(Object.fromEntries(Object.entries(entries).filter(([name]) => name !== key)));
    }

    private async filePath(): Promise<string> {
      if (this.path !== null) return this.path;
      const dir = await files.dataDirectory();
      // The data directory's own separator wins, so the path is one the host accepts.
      const separator = dir.includes("\\") ? "\\" : dir.includes("/") ? "/" : options.pathSeparator;
      this.path = dir.endsWith(separator) ? dir + FALLBACK_FILE_NAME : dir + separator + FALLBACK_FILE_NAME;
      return this.path;
    }

    /** A missing or unparsable file reads as empty; `strict` lets a failed read through, so a write never replaces entries it could not see. */
    private async readEntries(strict: boolean): Promise<FallbackEntries> {
      try {
        const path = await this.filePath();
        if (!(await files.exists(path))) return {};
        const text = await files.readTextFile(path);
        try {
          return parseFallbackFile(text);
        } catch (error) {
          console.warn(`${tag} read failed:`, message(error));
          return {};
        }
      } catch (error) {
        if (strict) throw error;
        console.warn(`${tag} read failed:`, message(error));
        return {};
      }
    }

    private async writeEntries(entries: FallbackEntries): Promise<void> {
      const path = await this.filePath();
      const dir = path.slice(0, path.length - FALLBACK_FILE_NAME.length - 1);
      await files.createFolder(dir).catch(() => undefined);
      await files.writeTextFile(path, serializeFallbackFile(entries));
    }
  }

  let consolidated: ConsolidatedSecretStorage | null = null;
  const getConsolidated = (): ConsolidatedSecretStorage =>
    (consolidated ??= new ConsolidatedSecretStorage(new Storage()));

  return { Storage, getConsolidated };
}
