import type { StoredAccount } from "../../models/storedAccount";
import { persistAccount } from "./accountPersister";
import type { AccountVaultSync } from "./accountVaultSync";

export const PRE_SIGN_IN_BUFFER_CAP = 16;

const warnFailure = (prefix: string) => (error: unknown) => console.warn(prefix, error);

/**
 * The token store's `onSave`: the row is written once more in the
 * background, and the account goes to the vault, or, before sign-in, into a
 * small buffer (newest save per account) pushed at the next sign-in.
 */
export type VaultPushOnSave = ((account: StoredAccount) => void) & {
  /** A removed account leaves the buffer, else the next sign-in would push it back. */
  forget(accountId: string): void;
};

export function createVaultPushOnSave(vaultSync: () => AccountVaultSync): VaultPushOnSave {
  const buffered = new Map<string, StoredAccount>();
  let subscribed = false;

  const push = (account: StoredAccount): void => {
    Promise.resolve()
      .then(() => vaultSync().pushAccount(account))
      .catch(warnFailure("[tokenStore.onSave] pushAccount failed:"));
  };

  const drain = (): void => {
    const accounts = [...buffered.values()];
    buffered.clear();
    accounts.forEach(push);
  };

  const buffer = (account: StoredAccount): void => {
    buffered.delete(account.id);
    if (buffered.size >= PRE_SIGN_IN_BUFFER_CAP) {
      const [oldest] = buffered.keys();
      if (oldest !== undefined) {
        buffered.delete(oldest);
        console.warn(
          `[tokenStore.onSave] pre-sign-in buffer full (cap ${PRE_SIGN_IN_BUFFER_CAP}); dropped account ${oldest}`,
        );
      }
    }
    buffered.set(account.id, account);
    if (!subscribed) {
      subscribed = true;
      vaultSync().onSignedIn(drain);
    }
  };

  const onSave = (account: StoredAccount): void => {
    persistAccount(account).catch(warnFailure("[tokenStore.onSave] persistAccount failed:"));
    if (vaultSync().isSignedIn()) push(account);
    else buffer(account);
  };
  return Object.assign(onSave, { forget: (accountId: string) => void buffered.delete(accountId) });
}
