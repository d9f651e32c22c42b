import type { StoredAccountRow } from "../../models/accountRow";
import type { PersistedMetaAccount } from "../../models/storedAccount";
import { persistAccount } from "./accountPersister";
import { getAccountRowStore } from "./accountRowStoreSlot";

/** The row half of the stored accounts. */
export interface AccountMetadataStore {
  listAll(): Promise<StoredAccountRow[]>;
  get(id: string): Promise<StoredAccountRow | null>;
  upsert(meta: PersistedMetaAccount): Promise<void>;
  remove(id: string): Promise<void>;
  clear(): Promise<void>;
}

/** The account rows of the mail store, reached when used: the store opens after the token store exists. */
export const mailStoreAccountMetadata: AccountMetadataStore = {
  listAll: () => getAccountRowStore().listAll(),
  get: (id) => getAccountRowStore().get(id),
  upsert: (meta) => persistAccount(meta),
  remove: (id) => getAccountRowStore().delete(id),
  async clear() {
    const rows = getAccountRowStore();
    for (const row of await rows.listAll()) await rows.delete(row.id);
  },
};
