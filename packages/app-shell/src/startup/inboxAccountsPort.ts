import type { EmailAdapter } from "@corvanta/core/adapters/emailAdapter";
import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { quietSlot } from "@corvanta/core/platform/serviceRegistry";
import type { AccountSyncStatus } from "@corvanta/core/sync/syncStatus";

/** One account as the inbox store lists it. */
export interface InboxAccountEntry {
  account: StoredAccount;
  adapter: EmailAdapter | null;
  needsReconnect?: boolean;
  locked?: boolean;
}

export interface LockedAccountOptions {
  protonLockedReason?: string;
  protonUnlocking?: boolean;
}

/** The selected message's body and attachments, as the mail store holds them. */
export interface CachedEmailContent {
  accountId: string;
  emailId: string;
  body: unknown;
  attachments: unknown[];
}

/**
 * The inbox store's account registry as start-up drives it. The store
 * registers itself here; until it does, start-up keeps no accounts.
 */
export interface InboxAccountsPort {
  accounts(): readonly InboxAccountEntry[];
  /** Called on every store change. */
  subscribe(listener: () => void): () => void;
  isBootstrapComplete(): boolean;
  /** Makes the account the active one with its adapter. */
  setAdapter(account: StoredAccount, adapter: EmailAdapter): void | Promise<void>;
  addAccount(account: StoredAccount, adapter: EmailAdapter): Promise<void>;
  addLockedAccount(account: StoredAccount, options: LockedAccountOptions): void;
  addCalendarOnlyAccount(account: StoredAccount): void;
  setActiveAccount(accountId: string): void;
  refreshIdentities(accountId: string): void | Promise<void>;
  setAccountNeedsReconnect(accountId: string, needsReconnect: boolean): void;
  setCachedSyncStatus(accountId: string, status: AccountSyncStatus): void;
  setCachedEmailContent(content: CachedEmailContent | null): void;
  setPushDisabled(accountId: string, disabled: boolean): void;
}

const noAccounts: InboxAccountsPort = {
  accounts: () => [],
  subscribe: () => () => undefined,
  isBootstrapComplete: () => false,
  setAdapter: () => undefined,
  addAccount: () => Promise.resolve(),
  addLockedAccount: () => undefined,
  addCalendarOnlyAccount: () => undefined,
  setActiveAccount: () => undefined,
  refreshIdentities: () => undefined,
  setAccountNeedsReconnect: () => undefined,
  setCachedSyncStatus: () => undefined,
  setCachedEmailContent: () => undefined,
  setPushDisabled: () => undefined,
};

const slot = quietSlot<InboxAccountsPort>("registerInboxAccountsPort", noAccounts);

export const registerInboxAccountsPort = slot.register;
export const getInboxAccounts = slot.get;
export const hasInboxAccountsPort = slot.has;
