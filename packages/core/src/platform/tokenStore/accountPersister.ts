import type { AccountRowStore } from "../../models/accountRow";
import type { PersistedMetaAccount, StoredAccount } from "../../models/storedAccount";
import { accountToRow } from "./accountRowMapping";
import { getAccountRowStore } from "./accountRowStoreSlot";

export type AccountPersister = (account: StoredAccount | PersistedMetaAccount) => Promise<void>;

/** Writes the account's row over the one it replaces (read first, so settings and creation time carry over). */
export async function writeAccountRow(
  rows: AccountRowStore,
  account: StoredAccount | PersistedMetaAccount,
  now: number = Date.now(),
): Promise<void> {
  const existing = await rows.get(account.id);
  await rows.upsert(accountToRow(account, existing, now));
}

/** The persister shared by every page: straight to the registered account rows. */
export const sharedAccountPersister: AccountPersister = (account) =>
  writeAccountRow(getAccountRowStore(), account);

let override: AccountPersister | null = null;

/** Start-up registers the persister once the store is open; a later registration replaces it. */
export function registerAccountPersister(persister: AccountPersister): void {
  override = persister;
}

export const hasAccountPersister = (): boolean => override !== null;

/** Writes the account's row through the registered persister, else the shared one. */
export const persistAccount: AccountPersister = (account) => (override ?? sharedAccountPersister)(account);
