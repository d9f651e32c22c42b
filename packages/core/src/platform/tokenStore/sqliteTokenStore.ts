import type { StoredAccount } from "../../models/storedAccount";
import type { SecretStorage } from "../secretStorage/secretStorage";
import type { AccountMetadataStore } from "./accountMetadataStore";
import { backfillIdentities, rowToPersistedMeta } from "./accountRowMapping";
import { ACCOUNT_SECRET_SUFFIXES, secretKey, type AccountSecretSuffix } from "./accountSecretNames";
import { hydrateAccountSecrets, persistAccountSecrets, stripSecrets } from "./accountSecrets";
import {
  readProtonKeyPassCache,
  readProtonProfileCache,
  readTutaKeyCache,
  type ProtonKeyPassCache,
  type ProtonProfileCache,
  type TutaKeyCache,
} from "./providerSecretCaches";
import type { ProtonSecretBundle, SaveOptions, TokenStore, TutaSecretBundle } from "./tokenStore";

export interface SqliteTokenStoreOptions {
  metadata: AccountMetadataStore;
  storage: SecretStorage;
  onSave?: (account: StoredAccount) => void | Promise<void>;
  onRemove?: (accountId: string) => void | Promise<void>;
}

/**
 * Secrets are written before the row and removed before it, so a crash
 * leaves either secrets without a row (the account does not load) or a row
 * with empty tokens (it asks to sign in again), never a row whose secrets
 * were lost.
 */
export class SqliteTokenStore implements TokenStore {
  constructor(private readonly options: SqliteTokenStoreOptions) {}

  private get storage(): SecretStorage {
    return this.options.storage;
  }

  async loadAll(): Promise<StoredAccount[]> {
    const rows = await this.options.metadata.listAll();
    const accounts = await Promise.all(
      rows.map((row) => hydrateAccountSecrets(rowToPersistedMeta(row), this.storage)),
    );
    return accounts.map(backfillIdentities);
  }

  async save(account: StoredAccount, options: SaveOptions = {}): Promise<void> {
    if (account.identities.length > 0) {
      const primaries = account.identities.filter((identity) => identity.isPrimary).length;
      if (primaries !== 1) {
        throw new Error(
          `SqliteTokenStore.save: account "${account.id}" has ${primaries} primary identities (expected exactly 1)`,
        );
      }
    }
    await persistAccountSecrets(account, this.storage);
    await this.options.metadata.upsert(stripSecrets(account));
    if (!options.suppressVaultPush) await this.options.onSave?.(account);
  }

  async remove(accountId: string): Promise<void> {
    await Promise.all(
      ACCOUNT_SECRET_SUFFIXES.map((suffix) => this.storage.remove(secretKey(accountId, suffix))),
    );
    await this.options.metadata.remove(accountId);
    await this.options.onRemove?.(accountId);
  }

  async clear(): Promise<void> {
    const ids = (await this.options.metadata.listAll()).map((row) => row.id);
    await this.options.metadata.clear();
    for (const id of ids) {
      for (const suffix of ACCOUNT_SECRET_SUFFIXES) await this.storage.remove(secretKey(id, suffix));
    }
  }

  async saveProtonSecrets(
    id: string,
    secrets: Partial<ProtonSecretBundle>,
    options: SaveOptions = {},
  ): Promise<void> {
    // An absent field is skipped, never blanked: a caller holding an older
    // read cannot overwrite a newer token rotation.
    if (secrets.accessToken !== undefined) await this.write(id, "protonAccessToken", secrets.accessToken);
    if (secrets.refreshToken !== undefined) await this.write(id, "protonRefreshToken", secrets.refreshToken);
    if (secrets.uid !== undefined) await this.write(id, "protonUid", secrets.uid);
    if (secrets.mailboxPass !== undefined) {
      const row = await this.options.metadata.get(id);
      if (row?.proton?.mailboxPassInKeychain === true)
        await this.write(id, "protonMailboxPass", secrets.mailboxPass);
    }
    if (!options.suppressVaultPush) await this.notifySaved(id);
  }

  async loadProtonSecrets(id: string): Promise<ProtonSecretBundle | null> {
    const [accessToken, refreshToken, uid, mailboxPass] = await Promise.all(
      (["protonAccessToken", "protonRefreshToken", "protonUid", "protonMailboxPass"] as const).map((suffix) =>
        this.read(id, suffix),
      ),
    );
    if (accessToken === null && refreshToken === null && uid === null && mailboxPass === null) return null;
    return {
      accessToken: accessToken ?? "",
      refreshToken: refreshToken ?? "",
      uid: uid ?? "",
      ...(mailboxPass !== null ? { mailboxPass } : {}),
    };
  }

  async saveTutaSecrets(id: string, secrets: TutaSecretBundle, options: SaveOptions = {}): Promise<void> {
    const row = await this.options.metadata.get(id);
    // Kept only with the account's consent.
    if (row?.tuta?.passphraseInKeychain !== true) return;
    await this.write(id, "tutaMailAddress", secrets.mailAddress);
    await this.write(id, "tutaPassphrase", secrets.passphrase);
    if (!options.suppressVaultPush) await this.notifySaved(id);
  }

  async loadTutaSecrets(id: string): Promise<TutaSecretBundle | null> {
    const [mailAddress, passphrase] = await Promise.all([
      this.read(id, "tutaMailAddress"),
      this.read(id, "tutaPassphrase"),
    ]);
    return mailAddress !== null && passphrase !== null ? { mailAddress, passphrase } : null;
  }

  saveTutaKeyCache(id: string, cache: Omit<TutaKeyCache, "version">): Promise<void> {
    return this.write(id, "tutaKeyCache", JSON.stringify({ ...cache, version: 1 }));
  }

  async loadTutaKeyCache(id: string): Promise<TutaKeyCache | null> {
    return readTutaKeyCache(await this.read(id, "tutaKeyCache"));
  }

  saveProtonKeyPassCache(id: string, cache: ProtonKeyPassCache): Promise<void> {
    return this.write(id, "protonKeyPassCache", JSON.stringify(cache));
  }

  async loadProtonKeyPassCache(id: string): Promise<ProtonKeyPassCache | null> {
    return readProtonKeyPassCache(await this.read(id, "protonKeyPassCache"));
  }

  saveProtonProfileCache(id: string, cache: ProtonProfileCache): Promise<void> {
    return this.write(id, "protonProfileCache", JSON.stringify(cache));
  }

  async loadProtonProfileCache(id: string): Promise<ProtonProfileCache | null> {
    return readProtonProfileCache(await this.read(id, "protonProfileCache"));
  }

  saveDavPassword(id: string, password: string | null): Promise<void> {
    return this.writeOrRemove(id, "davPassword", password);
  }

  loadDavPassword(id: string): Promise<string | null> {
    return this.read(id, "davPassword");
  }

  saveJmapBasicCredential(id: string, credential: string | null): Promise<void> {
    return this.writeOrRemove(id, "jmapBasicCredential", credential);
  }

  loadJmapBasicCredential(id: string): Promise<string | null> {
    return this.read(id, "jmapBasicCredential");
  }

  private read(id: string, suffix: AccountSecretSuffix): Promise<string | null> {
    return this.storage.get(secretKey(id, suffix));
  }

  private write(id: string, suffix: AccountSecretSuffix, value: string): Promise<void> {
    return this.storage.set(secretKey(id, suffix), value);
  }

  private writeOrRemove(id: string, suffix: AccountSecretSuffix, value: string | null): Promise<void> {
    return value ? this.write(id, suffix, value) : this.storage.remove(secretKey(id, suffix));
  }

  /** Hands the whole account, as it now loads, to `onSave`. */
  private async notifySaved(id: string): Promise<void> {
    if (!this.options.onSave) return;
    const row = await this.options.metadata.get(id);
    if (!row) return;
    const account = backfillIdentities(await hydrateAccountSecrets(rowToPersistedMeta(row), this.storage));
    await this.options.onSave(account);
  }
}
