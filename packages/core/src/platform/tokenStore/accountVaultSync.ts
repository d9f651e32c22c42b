import type { StoredAccount } from "../../models/storedAccount";
import { quietSlot } from "../serviceRegistry";

/**
 * What the token store needs of the backend sign-in and the vault outbox,
 * which live above it. Until they register, nobody is signed in and no
 * account leaves the device.
 */
export interface AccountVaultSync {
  isSignedIn(): boolean;
  /** Calls `listener` on every change of the sign-in state into "signed-in". */
  onSignedIn(listener: () => void): () => void;
  pushAccount(account: StoredAccount): Promise<void> | void;
}

const offline: AccountVaultSync = {
  isSignedIn: () => false,
  onSignedIn: () => () => undefined,
  pushAccount: () => undefined,
};

const slot = quietSlot<AccountVaultSync>("registerAccountVaultSync", offline);

export const registerAccountVaultSync = (sync: AccountVaultSync): void => slot.register(sync);
export const getAccountVaultSync = (): AccountVaultSync => slot.get();
