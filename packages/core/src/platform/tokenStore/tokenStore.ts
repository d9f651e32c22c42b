import type { StoredAccount } from "../../models/storedAccount";
import type { ProtonKeyPassCache, ProtonProfileCache, TutaKeyCache } from "./providerSecretCaches";

export interface SaveOptions {
  /** The caller is the vault itself: nothing goes back to it. */
  suppressVaultPush?: boolean;
}

export interface ProtonSecretBundle {
  accessToken: string;
  refreshToken: string;
  uid: string;
  mailboxPass?: string;
}

export interface TutaSecretBundle {
  mailAddress: string;
  passphrase: string;
}

/** Stored accounts: each account's row and its secrets, joined on load and split on save. */
export interface TokenStore {
  loadAll(): Promise<StoredAccount[]>;
  save(account: StoredAccount, options?: SaveOptions): Promise<void>;
  remove(accountId: string): Promise<void>;
  clear(): Promise<void>;
  saveProtonSecrets(id: string, secrets: Partial<ProtonSecretBundle>, options?: SaveOptions): Promise<void>;
  loadProtonSecrets(id: string): Promise<ProtonSecretBundle | null>;
  saveTutaSecrets(id: string, secrets: TutaSecretBundle, options?: SaveOptions): Promise<void>;
  loadTutaSecrets(id: string): Promise<TutaSecretBundle | null>;
  saveTutaKeyCache(id: string, cache: Omit<TutaKeyCache, "version">): Promise<void>;
  loadTutaKeyCache(id: string): Promise<TutaKeyCache | null>;
  saveProtonKeyPassCache(id: string, cache: ProtonKeyPassCache): Promise<void>;
  loadProtonKeyPassCache(id: string): Promise<ProtonKeyPassCache | null>;
  saveProtonProfileCache(id: string, cache: ProtonProfileCache): Promise<void>;
  loadProtonProfileCache(id: string): Promise<ProtonProfileCache | null>;
  saveDavPassword(id: string, password: string | null): Promise<void>;
  loadDavPassword(id: string): Promise<string | null>;
  saveJmapBasicCredential(id: string, credential: string | null): Promise<void>;
  loadJmapBasicCredential(id: string): Promise<string | null>;
}
