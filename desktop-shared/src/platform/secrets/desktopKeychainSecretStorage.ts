import type { SecretStorage } from "@corvanta/core/platform/secretStorage/secretStorage";

import { invoke } from "../shell";

/** What the credential-store layer remembers for the run, shared by every instance. */
export interface KeychainCache {
  values: Map<string, string | null>;
  failures: Map<string, unknown>;
  inFlight: Map<string, Promise<string | null>>;
}

export const newKeychainCache = (): KeychainCache => ({
  values: new Map(),
  failures: new Map(),
  inFlight: new Map(),
});

const pageCache = newKeychainCache();

/**
 * The host's credential store, one value per name. Reads are cached for the
 * run; a name whose read failed keeps failing, without asking the host
 * again, until a write or removal of it succeeds. Host errors reach the
 * caller unchanged.
 */
export class DesktopKeychainSecretStorage implements SecretStorage {
  constructor(private readonly cache: KeychainCache = pageCache) {}

  async set(key: string, secret: string | undefined): Promise<void> {
    const value = secret ?? "";
    await invoke("keychain_set", { account: key, secret: value });
    this.cache.failures.delete(key);
    this.cache.values.set(key, value);
  }

  get(key: string): Promise<string | null> {
    const { values, failures, inFlight } = this.cache;
    if (values.has(key)) return Promise.resolve(values.get(key) ?? null);
    if (failures.has(key)) return Promise.reject(failures.get(key));
    const pending = inFlight.get(key);
    if (pending) return pending;
    const read = invoke<string | null>("keychain_get", { account: key })
      .then(
        (value) => {
          values.set(key, value);
          return value;
        },
        (error: unknown) => {
          failures.set(key, error);
          console.warn(`[keychain] get(${key}) failed; suppressed for the rest of the session:`, error);
          throw error;
        },
      )
      .finally(() => inFlight.delete(key));
    inFlight.set(key, read);
    return read;
  }

  async remove(key: string): Promise<void> {
    await invoke("keychain_remove", { account: key });
    this.cache.failures.delete(key);
    this.cache.values.set(key, null);
  }

  async clear(): Promise<void> {
    await invoke("keychain_remove_all");
    this.cache.values.clear();
    this.cache.failures.clear();
    this.cache.inFlight.clear();
  }
}
