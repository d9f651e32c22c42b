import { noteRegistration } from "../serviceRegistry";

/** The vault unlock material as the backend sends it at sign-in and as this device caches it. */
export interface VaultUnlockMaterial {
  kekSalt: string | null;
  wrappedVek: string | null;
  kekVersion: number;
  /** Never cached: null when loaded from the cache. */
  vaultWrapCheck: string | null;
  /** Absent on the backend means 10,000. */
  kekIterations?: number;
}

/** The device's cache of the vault key, in the secret storage. */
export interface VaultKeychainService {
  loadMaterial(): Promise<VaultUnlockMaterial | null>;
  saveMaterial(material: VaultUnlockMaterial): Promise<void>;
  clear(): Promise<void>;
  saveRawVek(key: Uint8Array | null, localWrapCheck: string | null): Promise<void>;
  loadRawVek(): Promise<Uint8Array | null>;
  loadLocalWrapCheck(): Promise<string | null>;
}

// Optional: without a cache every start asks for the password.
let service: VaultKeychainService | null = null;

export function registerVaultKeychain(next: VaultKeychainService): void {
  service = next;
  noteRegistration("registerVaultKeychain");
}

export const getVaultKeychain = (): VaultKeychainService | null => service;
