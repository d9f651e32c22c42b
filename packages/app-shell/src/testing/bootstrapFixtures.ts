import type { EmailAdapter } from "@corvanta/core/adapters/emailAdapter";
import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { FakeEmailAdapter } from "@corvanta/core/testing/fakeEmailAdapter";

import type { BootstrappedAccount } from "../startup/bootstrapTypes";
import type { InboxAccountEntry, InboxAccountsPort } from "../startup/inboxAccountsPort";

export function storedAccount(
  id: string,
  provider = "imap",
  fields: Partial<StoredAccount> = {},
): StoredAccount {
  return {
    id,
    provider: provider as StoredAccount["provider"],
    email: `${id}@example.org`,
    displayName: id,
    identities: [],
    tokens: { accessToken: "", refreshToken: "", expiresAt: new Date(0), scope: "", tokenType: "Bearer" },
    session: null,
    ...fields,
  };
}

export function readyEntry(
  id: string,
  provider = "imap",
  adapter: EmailAdapter | null = new FakeEmailAdapter(),
) {
  return { kind: "ready", account: storedAccount(id, provider), adapter } satisfies BootstrappedAccount;
}

export function lockedEntry(id: string, provider = "imap"): BootstrappedAccount {
  return { kind: "locked", account: storedAccount(id, provider) };
}

/**
 * The inbox store's account registry as a plain recorder, for start-up
 * tests while the store's own registry is not in place: every call is
 * listed in order, and accounts enter the list as the store would add them.
 */
export class RecordingAccountsPort implements InboxAccountsPort {
  readonly calls: string[] = [];
  readonly entries: InboxAccountEntry[] = [];
  readonly syncStatus = new Map<string, string>();
  readonly content: unknown[] = [];
  bootstrapComplete = true;
  private readonly listeners = new Set<() => void>();

  accounts = () => this.entries;
  subscribe = (listener: () => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };
  isBootstrapComplete = () => this.bootstrapComplete;
  setAdapter = (account: StoredAccount, adapter: EmailAdapter) =>
    this.add("setAdapter", { account, adapter });
  addAccount = (account: StoredAccount, adapter: EmailAdapter) => {
    this.add("addAccount", { account, adapter });
    return Promise.resolve();
  };
  addLockedAccount = (account: StoredAccount) =>
    this.add("addLockedAccount", { account, adapter: null, locked: true });
  addCalendarOnlyAccount = (account: StoredAccount) =>
    this.add("addCalendarOnlyAccount", { account, adapter: null });
  setActiveAccount = (accountId: string) => void this.calls.push(`setActiveAccount ${accountId}`);
  refreshIdentities = (accountId: string) => void this.calls.push(`refreshIdentities ${accountId}`);
  setAccountNeedsReconnect = (accountId: string, needsReconnect: boolean) => {
    const entry = this.entries.find((candidate) => candidate.account.id === accountId);
    if (entry) entry.needsReconnect = needsReconnect;
    this.calls.push(`setAccountNeedsReconnect ${accountId} ${needsReconnect}`);
  };
  setCachedSyncStatus = (accountId: string, status: { state: string }) => {
    this.syncStatus.set(accountId, status.state);
  };
  setCachedEmailContent = (content: unknown) => void this.content.push(content);
  setPushDisabled = (accountId: string, disabled: boolean) =>
    void this.calls.push(`setPushDisabled ${accountId} ${disabled}`);

  needsReconnect(accountId: string): boolean {
    return this.entries.find((entry) => entry.account.id === accountId)?.needsReconnect === true;
  }

  private add(call: string, entry: InboxAccountEntry): void {
    this.calls.push(`${call} ${entry.account.id}`);
    this.entries.push(entry);
    for (const listener of [...this.listeners]) listener();
  }
}
