import type { Identity } from "@corvanta/core/models/identity";
import type { StoredAccount, StoredIdentity } from "@corvanta/core/models/storedAccount";
import { getTokenStore, hasTokenStore } from "@corvanta/core/platform/tokenStore/tokenStoreRegistry";
import { OAuthInvalidGrantError } from "@corvanta/core/utils/authErrors";

import {
  applySettingsPatch,
  canonicalAccountOrder,
  identitiesWithSenderFields,
  findEntry,
  reorderedAccountIds,
  replaceEntry,
  sameIdentities,
  sendAsIdentities,
} from "./accountRegistryModel";
import type { AccountSettingsPatch, SendAsAlias } from "./accountTypes";
import { deriveCapabilities } from "../../lib/deriveCapabilities";
import { neighbour } from "./inboxNeighbours";
import type { InboxSliceCreator } from "./sliceTypes";
import type { Point } from "./uiTypes";

export interface AccountEditsSlice {
  draggingAccountId: string | null;
  accountDragPos: Point | null;
  accountDropIndex: number | null;
  setDavPassword(accountId: string, password: string | null): Promise<void>;
  refreshAccountIdentities(accountId: string): Promise<void>;
  renameAccount(accountId: string, newDisplayName: string): Promise<void>;
  updateAccountSettings(accountId: string, patch: AccountSettingsPatch): Promise<void>;
  setSendAsAliases(accountId: string, aliases: readonly SendAsAlias[]): Promise<void>;
  setPrimaryIdentity(accountId: string, identityId: string): Promise<void>;
  setAccountThreadingOverride(accountId: string, value: boolean | undefined): void;
  setAccountOrder(order: readonly string[]): void;
  reorderAccount(accountId: string, toIndex: number): void;
  startDraggingAccount(accountId: string, x: number, y: number): void;
  updateAccountDragPos(x: number, y: number, dropIndex: number | null): void;
  clearAccountDrag(): void;
}

/** Adapters that cache the account record take the edited one. */
interface RecordHoldingAdapter {
  updateAccount?(account: StoredAccount): void;
}

function handRecordTo(adapter: unknown, account: StoredAccount): void {
  (adapter as RecordHoldingAdapter | null)?.updateAccount?.(account);
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

function withIdentities(account: StoredAccount, identities: StoredIdentity[]): StoredAccount {
  return { ...account, identities };
}

export const createAccountEditsSlice: InboxSliceCreator<AccountEditsSlice> = (set, get) => {
  /** Puts a record on the entry and the active-account alias; the adapter is kept. */
  const applyRecord = (accountId: string, account: StoredAccount) => {
    const state = get();
    const accounts = replaceEntry(state.accounts, accountId, (entry) =>
      entry.account === account ? entry : { ...entry, account, capabilities: deriveCapabilities(account) },
    );
    if (accounts === state.accounts) return;
    set({ accounts, ...(state.account?.id === accountId ? { account } : {}) });
  };

  const save = (account: StoredAccount): Promise<void> =>
    hasTokenStore() ? getTokenStore().save(account) : Promise.resolve();

  const toastError = (error: unknown) => get().pushToast({ message: messageOf(error), kind: "error" });

  /** Applies identities to the adapter, entry and alias, then saves; a failed save is toasted, not undone. */
  async function applyIdentities(accountId: string, identities: StoredIdentity[]): Promise<void> {
    const entry = findEntry(get().accounts, accountId);
    if (!entry) return;
    entry.adapter?.setIdentities?.(identities as Identity[]);
    const next = withIdentities(entry.account, identities);
    applyRecord(accountId, next);
    try {
      await save(next);
    } catch (error) {
      console.warn(`[inboxStore] saving the identities of ${accountId} failed:`, error);
      toastError(error);
    }
  }

  return {
    draggingAccountId: null,
    accountDragPos: null,
    accountDropIndex: null,

    setDavPassword: async (accountId, password) => {
      const entry = findEntry(get().accounts, accountId);
      if (!entry) throw new Error(`setDavPassword: no account found for id=${accountId}`);
      const { account } = entry;
      if (account.provider !== "dav") {
        throw new Error(`setDavPassword: account ${accountId} is provider=${account.provider}, not 'dav'`);
      }
      if (!account.dav) throw new Error(`setDavPassword: account ${accountId} has no dav config`);
      const tokens = hasTokenStore() ? getTokenStore() : null;
      if (typeof tokens?.saveDavPassword !== "function") {
        throw new Error("setDavPassword: token store does not implement the DAV password port");
      }
      // The password first, so the flag never claims one the store does not hold.
      await tokens.saveDavPassword(accountId, password);
      const next: StoredAccount = {
        ...account,
        dav: { ...account.dav, passwordConfigured: password !== null && password !== "" },
      };
      await tokens.save(next);
      get().updateAccountMetadata(accountId, next);
    },

    refreshAccountIdentities: async (accountId) => {
      const entry = findEntry(get().accounts, accountId);
      if (!entry?.adapter || entry.locked) return;
      let identities: Identity[];
      try {
        identities = await entry.adapter.getIdentities();
      } catch (error) {
        console.warn(`[inboxStore] reading the identities of ${accountId} failed:`, error);
        const invalidGrant =
          error instanceof OAuthInvalidGrantError || messageOf(error).includes("invalid_grant");
        const recover = neighbour("attemptVaultRecovery");
        if (invalidGrant && recover) {
          void recover(accountId)
            .then((outcome) => {
              if (outcome === "failed" && !neighbour("inReconnectCooldown")?.(accountId)) {
                get().setAccountNeedsReconnect(accountId, true);
              }
            })
            .catch((recoveryError: unknown) =>
              console.warn("[inboxStore] vault recovery failed:", recoveryError),
            );
        }
        return;
      }
      if (identities.length === 0) return;
      const mapped: StoredIdentity[] = identities.map((identity) => ({
        id: identity.id,
        accountId,
        email: identity.email,
        displayName: identity.displayName,
        isPrimary: identity.isPrimary,
        ...(identity.replyTo !== undefined ? { replyTo: identity.replyTo } : {}),
        ...(identity.signature !== undefined ? { signature: identity.signature } : {}),
        ...(identity.providerData !== undefined ? { providerData: identity.providerData } : {}),
      }));
      const current = findEntry(get().accounts, accountId);
      if (!current || sameIdentities(current.account.identities, mapped)) return;
      const next = withIdentities(current.account, mapped);
      applyRecord(accountId, next);
      await save(next).catch((error: unknown) =>
        console.warn(`[inboxStore] saving the identities of ${accountId} failed:`, error),
      );
    },

    renameAccount: (accountId, newDisplayName) =>
      get().updateAccountSettings(accountId, { displayName: newDisplayName }),

    updateAccountSettings: async (accountId, patch) => {
      const entry = findEntry(get().accounts, accountId);
      if (!entry) return;
      const previous = entry.account;
      let next = applySettingsPatch(previous, patch);
      // The next message signs with these at once: the adapter sends as its
      // identities, and compose takes the primary identity's signature first.
      const senderChanged =
        patch.senderName !== undefined || patch.replyTo !== undefined || patch.signature !== undefined;
      if (senderChanged && entry.capabilities.mail)
        next = withIdentities(next, identitiesWithSenderFields(next));
      const identitiesChanged = next.identities !== previous.identities;
      applyRecord(accountId, next);
      handRecordTo(entry.adapter, next);
      if (identitiesChanged) entry.adapter?.setIdentities?.(next.identities as Identity[]);
      try {
        await save(next);
      } catch (error) {
        console.warn(`[inboxStore] saving the settings of ${accountId} failed:`, error);
        applyRecord(accountId, previous);
        const adapter = findEntry(get().accounts, accountId)?.adapter ?? null;
        handRecordTo(adapter, previous);
        if (identitiesChanged) adapter?.setIdentities?.(previous.identities as Identity[]);
        toastError(error);
      }
    },

    setSendAsAliases: async (accountId, aliases) => {
      const entry = findEntry(get().accounts, accountId);
      if (!entry) return;
      await applyIdentities(accountId, sendAsIdentities(entry.account, aliases));
    },

    setPrimaryIdentity: async (accountId, identityId) => {
      const entry = findEntry(get().accounts, accountId);
      const target = entry?.account.identities.find((identity) => identity.id === identityId);
      if (!entry || !target || target.isPrimary) return;
      const identities = entry.account.identities.map((identity) => ({
        ...identity,
        isPrimary: identity.id === identityId,
      }));
      await applyIdentities(accountId, identities);
    },

    setAccountThreadingOverride: (accountId, value) => {
      const entry = findEntry(get().accounts, accountId);
      if (!entry) return;
      const previous = entry.account;
      const next: StoredAccount = { ...previous, threadingEnabled: value };
      if (value === undefined) delete next.threadingEnabled;
      applyRecord(accountId, next);
      save(next).catch((error: unknown) => {
        console.warn(`[inboxStore] saving the threading choice of ${accountId} failed:`, error);
        applyRecord(accountId, previous);
        toastError(error);
      });
    },

    setAccountOrder: (order) => set({ accountOrder: [...order] }),

    reorderAccount: (accountId, toIndex) => {
      const canonical = canonicalAccountOrder(get().accountOrder, get().accounts);
      const next = reorderedAccountIds(canonical, accountId, toIndex);
      if (next) set({ accountOrder: next });
    },

    startDraggingAccount: (accountId, x, y) => {
      const index = canonicalAccountOrder(get().accountOrder, get().accounts).indexOf(accountId);
      set({
        draggingAccountId: accountId,
        accountDragPos: { x, y },
        accountDropIndex: index < 0 ? null : index,
      });
    },

    updateAccountDragPos: (x, y, dropIndex) => {
      const { draggingAccountId, accountDragPos, accountDropIndex } = get();
      if (draggingAccountId === null) return;
      if (accountDragPos?.x === x && accountDragPos.y === y && accountDropIndex === dropIndex) return;
      set({ accountDragPos: { x, y }, accountDropIndex: dropIndex });
    },

    clearAccountDrag: () => set({ draggingAccountId: null, accountDragPos: null, accountDropIndex: null }),
  };
};
