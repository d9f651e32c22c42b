import type { EmailAdapter } from "@corvanta/core/adapters/emailAdapter";
import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { hasAccountPersister, persistAccount } from "@corvanta/core/platform/tokenStore/accountPersister";
import { isAuthError } from "@corvanta/core/sync/errorClassifiers";
import type { AccountSyncStatus } from "@corvanta/core/sync/syncStatus";
import { backfillCutoffAtFromDays, resolveOfflineRetentionDays } from "@corvanta/core/utils/offlineRetention";
import { getDatabase, hasDatabase } from "@corvanta/database/databaseSlot";

import {
  bootstrapErrorMessage,
  deriveAccountSelectors,
  findEntry,
  replaceEntry,
  sameAddressAndProvider,
  withAppended,
} from "./accountRegistryModel";
import type {
  AccountBootstrapError,
  ConnectedAccount,
  ProtonBootstrapLockedReason,
  SetAdapterOptions,
} from "./accountTypes";
import type { InboxState } from "./inboxState";
import { deriveCapabilities } from "../../lib/deriveCapabilities";
import { neighbour } from "./inboxNeighbours";
import type { InboxSliceCreator } from "./sliceTypes";
import { hasAdapterRegistry, registerAdapter } from "../../startup/adapterRegistry";
import { getSyncEngine, hasSyncEngine } from "../../startup/syncEngineRegistry";

export interface AccountRegistryFields {
  accounts: readonly ConnectedAccount[];
  googleAccountsForAvatar: readonly { accountId: string }[];
  owaAccountsByDomain: Readonly<Record<string, string>>;
  account: StoredAccount | null;
  adapter: EmailAdapter | null;
  bootstrapComplete: boolean;
  reconnectingAccountId: string | null;
  unlockingAccountId: string | null;
}

export interface AccountRegistryActions {
  setAdapter(account: StoredAccount, adapter: EmailAdapter, options?: SetAdapterOptions): void;
  addAccount(account: StoredAccount, adapter: EmailAdapter): Promise<void>;
  addLockedAccount(
    account: StoredAccount,
    options?: { protonLockedReason?: ProtonBootstrapLockedReason; protonUnlocking?: boolean },
  ): void;
  addCalendarOnlyAccount(account: StoredAccount): void;
  addLocalCalendarAccount(account: StoredAccount): void;
  retryBootstrap(accountId: string): Promise<void>;
  setActiveAccount(id: string): void;
  setAccountNeedsReconnect(accountId: string, flag: boolean): void;
  setAccountSyncSkipUntil(accountId: string, until: number | null): void;
  setAccountLocked(accountId: string, flag: boolean): void;
  startReconnect(accountId: string): void;
  cancelReconnect(): void;
  startUnlock(accountId: string): void;
  cancelUnlock(): void;
  replaceAccountCredentials(
    accountId: string,
    nextAccount: StoredAccount,
    nextAdapter: EmailAdapter | null,
  ): void;
  updateAccountMetadata(accountId: string, nextAccount: StoredAccount): void;
  setBootstrapComplete(flag: boolean): void;
}

export type AccountRegistrySlice = AccountRegistryFields & AccountRegistryActions;

const STACK_LINES = 7;

export function bootstrappingStatus(): AccountSyncStatus {
  return {
    state: "bootstrapping",
    pendingEnvelopes: 0,
    pendingBodies: 0,
    pendingImages: 0,
    lastSyncedAt: null,
    lastError: null,
  };
}

/** The retention-window cutoff of an account's first fill, from the offline settings. */
export function windowFillCutoffAt(
  state: Pick<InboxState, "offlineModeEnabled" | "offlineRetentionPreset" | "offlineRetentionByAccountId">,
  accountId: string,
  backfillWindowDays?: number,
): number {
  const days = resolveOfflineRetentionDays({
    offlineModeEnabled: state.offlineModeEnabled,
    globalPreset: state.offlineRetentionPreset,
    accountOverride: state.offlineRetentionByAccountId[accountId],
    accountBackfillWindowDays: backfillWindowDays,
  });
  return backfillCutoffAtFromDays(days);
}

/** The older per-account window some stored records still carry in their settings. */
export function backfillWindowDaysOf(account: StoredAccount): number | undefined {
  return (account as StoredAccount & { settings?: { backfillWindowDays?: number } }).settings
    ?.backfillWindowDays;
}

function clearInvalidGrantLock(accountId: string): void {
  const clear = neighbour("clearInvalidGrantLock");
  if (!clear) return;
  Promise.resolve()
    .then(() => clear(accountId))
    .catch((error: unknown) => console.warn("[inboxStore] clearing the invalid-grant lock failed:", error));
}

function registerWithAdapterRegistry(accountId: string, adapter: EmailAdapter): void {
  if (!hasAdapterRegistry()) return;
  try {
    registerAdapter(accountId, adapter);
  } catch (error) {
    console.warn("[inboxStore] registering the adapter failed:", error);
  }
}

function freshEntry(account: StoredAccount, adapter: EmailAdapter | null): ConnectedAccount {
  return { account, adapter, syncSkipUntil: null, capabilities: deriveCapabilities(account) };
}

function callerStack(): string {
  const lines = (new Error().stack ?? "").split("\n");
  return lines.slice(2, 2 + STACK_LINES).join("\n");
}

export const createAccountRegistrySlice: InboxSliceCreator<AccountRegistrySlice> = (set, get) => {
  /** Writes the account list with everything derived from it, in one update. */
  const accountsUpdate = (accounts: readonly ConnectedAccount[]) => ({
    accounts,
    ...deriveAccountSelectors(accounts),
  });

  const updateEntry = (accountId: string, next: (entry: ConnectedAccount) => ConnectedAccount): boolean => {
    const current = get().accounts;
    const accounts = replaceEntry(current, accountId, next);
    if (accounts === current) return false;
    set(accountsUpdate(accounts));
    return true;
  };

  const setBootstrapError = (accountId: string, error: AccountBootstrapError | undefined) =>
    updateEntry(accountId, (entry) => {
      if (error === undefined && entry.bootstrapError === undefined) return entry;
      if (error !== undefined) return { ...entry, bootstrapError: error };
      const rest = { ...entry };
      delete rest.bootstrapError;
      return rest;
    });

  const firstPageError = (error: unknown): AccountBootstrapError => {
    const auth = isAuthError(error);
    return { code: auth ? "auth" : "unknown", message: bootstrapErrorMessage(error), retriable: !auth };
  };

  async function fillInboxWindow(accountId: string): Promise<void> {
    const enqueue = neighbour("enqueueWindowFillIfNeeded");
    const entry = findEntry(get().accounts, accountId);
    if (!enqueue || !entry || !get().backgroundDownload || !hasDatabase()) return;
    const inbox = await getDatabase().mailboxes.findByRole(accountId, "inbox");
    const days = backfillWindowDaysOf(entry.account);
    if (inbox) await enqueue(accountId, inbox.id, windowFillCutoffAt(get(), accountId, days));
  }

  async function bootstrapNewAccount(accountId: string): Promise<void> {
    if (!hasSyncEngine()) return;
    try {
      await getSyncEngine().bootstrapFirstPage(accountId);
      await fillInboxWindow(accountId);
      setBootstrapError(accountId, undefined);
    } catch (error) {
      console.warn(`[inboxStore] first page of ${accountId} failed:`, error);
      const recover = neighbour("attemptVaultRecovery");
      if (isAuthError(error) && recover) {
        const outcome = await recover(accountId).catch(() => "failed" as const);
        if (outcome === "recovered") return;
      }
      setBootstrapError(accountId, firstPageError(error));
    }
  }

  return {
    accounts: [],
    googleAccountsForAvatar: [],
    owaAccountsByDomain: {},
    account: null,
    adapter: null,
    bootstrapComplete: false,
    reconnectingAccountId: null,
    unlockingAccountId: null,

    setAdapter: (account, adapter, options) => {
      const activate = options?.activate !== false;
      clearInvalidGrantLock(account.id);
      const known = findEntry(get().accounts, account.id) !== undefined;
      if (hasAccountPersister()) {
        persistAccount(account).catch((error: unknown) =>
          console.warn(`[inboxStore] writing the row of ${account.id} failed:`, error),
        );
      }
      registerWithAdapterRegistry(account.id, adapter);
      const entry = freshEntry(account, adapter);
      const current = get().accounts;
      const accounts = known
        ? current.map((other) => (other.account.id === account.id ? entry : other))
        : [...current, entry];
      set({
        ...accountsUpdate(accounts),
        ...(activate ? { account, adapter } : {}),
        accountOrder: withAppended(get().accountOrder, account.id),
      });
      if (known) return;
      get().setCachedSyncStatus(account.id, bootstrappingStatus());
      if (!hasSyncEngine()) return;
      getSyncEngine()
        .bootstrapFirstPage(account.id)
        .catch((error: unknown) =>
          setBootstrapError(account.id, {
            code: "unknown",
            message: error instanceof Error ? error.message : String(error),
            retriable: true,
          }),
        );
    },

    addAccount: async (account, adapter) => {
      neighbour("breadcrumb")?.("auth", "account added", {
        accountId: account.id,
        provider: account.provider,
      });
      clearInvalidGrantLock(account.id);
      const state = get();
      if (
        state.accounts.some((e) => e.account.id === account.id || sameAddressAndProvider(e.account, account))
      ) {
        console.warn(`[inboxStore] ${account.provider} account ${account.id} is already connected`);
        set({ showAddAccount: false });
        return;
      }
      let deviceOnly = state.deviceOnlyDeletedAccountIds;
      if (deviceOnly.has(account.id)) {
        deviceOnly = new Set(deviceOnly);
        (deviceOnly as Set<string>).delete(account.id);
      }
      set({
        ...accountsUpdate([...state.accounts, freshEntry(account, adapter)]),
        accountOrder: withAppended(state.accountOrder, account.id),
        showAddAccount: false,
        ...(deviceOnly !== state.deviceOnlyDeletedAccountIds
          ? { deviceOnlyDeletedAccountIds: deviceOnly }
          : {}),
      });
      registerWithAdapterRegistry(account.id, adapter);
      if (hasAccountPersister()) {
        try {
          await persistAccount(account);
        } catch (error) {
          // Its mailboxes would fail on the missing row: no bootstrap until it can be written.
          console.warn(`[inboxStore] writing the row of ${account.id} failed; not bootstrapping:`, error);
          return;
        }
      }
      get().setCachedSyncStatus(account.id, bootstrappingStatus());
      void bootstrapNewAccount(account.id);
    },

    addLockedAccount: (account, options = {}) => {
      const current = get().accounts;
      const existing = findEntry(current, account.id);
      const capabilities = deriveCapabilities(account);
      if (existing?.adapter) {
        updateEntry(account.id, (entry) => ({
          ...entry,
          account,
          locked: entry.locked === true,
          syncSkipUntil: null,
          capabilities,
        }));
        return;
      }
      if (existing) {
        updateEntry(account.id, (entry) => {
          const { protonUnlocking: wasUnlocking, ...rest } = entry;
          const unlocking = options.protonUnlocking === undefined ? wasUnlocking : options.protonUnlocking;
          return {
            ...rest,
            account,
            adapter: null,
            locked: true,
            protonLockedReason: options.protonLockedReason ?? entry.protonLockedReason,
            ...(unlocking ? { protonUnlocking: true } : {}),
            syncSkipUntil: null,
            capabilities,
          };
        });
        return;
      }
      if (current.some((entry) => sameAddressAndProvider(entry.account, account))) return;
      set({
        ...accountsUpdate([
          ...current,
          {
            ...freshEntry(account, null),
            locked: true,
            ...(options.protonLockedReason !== undefined
              ? { protonLockedReason: options.protonLockedReason }
              : {}),
            ...(options.protonUnlocking !== undefined ? { protonUnlocking: options.protonUnlocking } : {}),
          },
        ]),
        accountOrder: withAppended(get().accountOrder, account.id),
      });
    },

    addCalendarOnlyAccount: (account) => {
      addWithoutMail(account, true);
      void (async () => {
        try {
          await persistAccount(account);
        } catch (error) {
          console.warn(`[inboxStore] writing the row of ${account.id} failed:`, error);
        }
        await neighbour("bootstrapCalendar")?.(account.id);
      })().catch((error: unknown) => console.warn("[inboxStore] calendar bootstrap failed:", error));
    },

    addLocalCalendarAccount: (account) => {
      addWithoutMail(account, false);
      persistAccount(account).catch((error: unknown) =>
        console.warn(`[inboxStore] writing the row of ${account.id} failed:`, error),
      );
    },

    retryBootstrap: async (accountId) => {
      const entry = findEntry(get().accounts, accountId);
      if (!entry?.adapter) return;
      setBootstrapError(accountId, undefined);
      if (!hasSyncEngine()) return;
      try {
        await getSyncEngine().bootstrapFirstPage(accountId);
      } catch (error) {
        setBootstrapError(accountId, firstPageError(error));
      }
    },

    setActiveAccount: (id) => {
      const entry = findEntry(get().accounts, id);
      if (!entry) return;
      const remember = get().rememberLastActiveAccount && entry.capabilities.mail;
      set({
        account: entry.account,
        mobileUnifiedInbox: false,
        mobileFocusedMailboxId: null,
        ...(remember ? { lastActiveAccountId: id } : {}),
      });
    },

    setAccountNeedsReconnect: (accountId, flag) => {
      const entry = findEntry(get().accounts, accountId);
      if (!entry || (entry.needsReconnect ?? false) === flag) return;
      if (!flag) {
        console.info(`[needsReconnect] clearing for account=${accountId}`);
        updateEntry(accountId, (e) => ({ ...e, needsReconnect: false }));
        return;
      }
      console.warn(`[needsReconnect] flipping ON for account=${accountId}\n${callerStack()}`);
      updateEntry(accountId, (e) => ({ ...e, needsReconnect: true, adapter: null }));
      if (get().account?.id === accountId) set({ adapter: null });
    },

    setAccountSyncSkipUntil: (accountId, until) =>
      void updateEntry(accountId, (e) => (e.syncSkipUntil === until ? e : { ...e, syncSkipUntil: until })),

    setAccountLocked: (accountId, flag) =>
      void updateEntry(accountId, (e) => ((e.locked ?? false) === flag ? e : { ...e, locked: flag })),

    startReconnect: (accountId) => {
      const entry = findEntry(get().accounts, accountId);
      if (entry?.locked && entry.account.provider === "proton") {
        set({ unlockingAccountId: accountId, reconnectingAccountId: null });
      } else {
        set({ reconnectingAccountId: accountId });
      }
    },
    cancelReconnect: () => set({ reconnectingAccountId: null }),

    startUnlock: (accountId) => {
      const entry = findEntry(get().accounts, accountId);
      if (entry?.account.provider === "jmap" && entry.account.authMode === "basic") {
        set({ unlockingAccountId: accountId });
        return;
      }
      const signIn = neighbour("openBackendSignIn");
      if (entry && entry.account.provider !== "proton" && signIn) {
        signIn();
        return;
      }
      set({ unlockingAccountId: accountId });
    },
    cancelUnlock: () => set({ unlockingAccountId: null }),

    replaceAccountCredentials: (accountId, nextAccount, nextAdapter) => {
      neighbour("breadcrumb")?.("auth", "credentials replaced", { accountId });
      // The contacts engine reacts to the update below and must not see the old lock.
      void neighbour("clearInvalidGrantLock")?.(accountId);
      neighbour("startReconnectCooldown")?.(accountId);
      neighbour("evictCalendarAndContacts")?.(accountId);
      const state = get();
      const pushDisabled = state.pushDisabledAccountIds.has(accountId)
        ? new Set([...state.pushDisabledAccountIds].filter((id) => id !== accountId))
        : state.pushDisabledAccountIds;
      const active = state.account?.id === accountId;
      const accounts = replaceEntry(state.accounts, accountId, () => ({
        account: nextAccount,
        adapter: nextAdapter,
        needsReconnect: false,
        locked: false,
        syncSkipUntil: null,
        capabilities: deriveCapabilities(nextAccount),
      }));
      set({
        ...accountsUpdate(accounts),
        pushDisabledAccountIds: pushDisabled,
        ...(active ? { account: nextAccount, adapter: nextAdapter } : {}),
      });
      if (nextAdapter) {
        registerWithAdapterRegistry(accountId, nextAdapter);
        neighbour("drainPendingActions")?.(accountId);
        neighbour("drainOutbox")?.(accountId);
      }
      if (hasSyncEngine()) {
        const engine = getSyncEngine();
        for (const step of [
          () => engine.clearAuthRequired(accountId),
          () => engine.resetAuthFailureBreaker(accountId),
        ]) {
          try {
            step();
          } catch (error) {
            console.warn("[inboxStore] resetting the engine's auth state failed:", error);
          }
        }
      }
      neighbour("resetCalendarAndContactsStatus")?.(accountId);
      if (nextAdapter && hasSyncEngine() && hasDatabase()) {
        void (async () => {
          const mailboxes = await getDatabase().mailboxes.listForAccount(accountId);
          if (mailboxes.length === 0) await getSyncEngine().bootstrapFirstPage(accountId);
        })().catch((error: unknown) =>
          console.warn("[inboxStore] first page after reconnect failed:", error),
        );
      }
      const { selectedEmailId, cachedSelectedEmailContent: content } = get();
      if (
        selectedEmailId &&
        hasSyncEngine() &&
        content?.accountId === accountId &&
        content.emailId === selectedEmailId &&
        content.body === null
      ) {
        getSyncEngine().prioritizeBody(accountId, selectedEmailId);
      }
    },

    updateAccountMetadata: (accountId, nextAccount) => {
      const changed = updateEntry(accountId, (e) =>
        e.account === nextAccount
          ? e
          : { ...e, account: nextAccount, capabilities: deriveCapabilities(nextAccount) },
      );
      if (changed && get().account?.id === accountId) set({ account: nextAccount });
    },

    setBootstrapComplete: (flag) => set({ bootstrapComplete: flag }),
  };

  /** Calendar-only and local calendar accounts: an entry without an adapter, found again by id (and address). */
  function addWithoutMail(account: StoredAccount, matchByAddress: boolean): void {
    const current = get().accounts;
    const existing =
      findEntry(current, account.id) ??
      (matchByAddress
        ? current.find(
            (e) =>
              e.account.provider === account.provider &&
              e.account.email.toLowerCase() === account.email.toLowerCase(),
          )
        : undefined);
    const entry = freshEntry(account, null);
    const accounts = existing ? current.map((e) => (e === existing ? entry : e)) : [...current, entry];
    set({ ...accountsUpdate(accounts), accountOrder: withAppended(get().accountOrder, account.id) });
  }
};
