import { breadcrumb } from "@corvanta/core/observability/telemetry";

import { findIcloudCompanionDav } from "../../../lib/icloudCompanion";
import { useAuthStore } from "../../authStore";
import { findEntry } from "../accountRegistryModel";
import type { ConnectedAccount } from "../accountTypes";
import type { InboxSliceCreator } from "../sliceTypes";
import { applyAccountDeletion, type InboxStoreAccess } from "./applyAccountDeletion";
import { signedOutFields } from "./signedOutFields";
import { vaultAccountDeletes } from "./vaultAccountDeletes";

export interface DeviceOnlyRemovalOptions {
  /** A leftover duplicate row is purged while its healthy twin stays: record no gate. */
  skipDeviceOnlyGate?: boolean;
  /** An automatic clean-up: no toast. */
  silent?: boolean;
}

export interface AccountRemovalSlice {
  removeAccount(accountId: string): Promise<void>;
  removeAccountFromDeviceOnly(accountId: string, options?: DeviceOnlyRemovalOptions): Promise<void>;
  applyRemoteAccountDeletion(accountId: string, identity?: { provider: string; email: string }): void;
  setAccountExcludedFromUnified(accountId: string, excluded: boolean): void;
  resetForSignOut(): void;
}

const messageOf = (error: unknown): string | null =>
  error instanceof Error && error.message ? error.message : typeof error === "string" && error ? error : null;

const backendSignedIn = (): boolean => useAuthStore.getState().status === "signed-in";

const withId = (set: ReadonlySet<string>, id: string): ReadonlySet<string> => new Set([...set, id]);

export const createAccountRemovalSlice: InboxSliceCreator<AccountRemovalSlice> = (set, get) => {
  const store: InboxStoreAccess = { getState: get, setState: set };
  const toast = (kind: "success" | "info" | "error", message: string) => get().pushToast({ kind, message });

  const companionOf = (entry: ConnectedAccount): ConnectedAccount | undefined => {
    const companion = findIcloudCompanionDav(
      entry.account,
      get().accounts.map((e) => e.account),
    );
    return companion ? findEntry(get().accounts, companion.id) : undefined;
  };

  /** Deletes the account on the vault, else queues the delete; false when neither could be done. */
  async function deleteOnVault(entry: ConnectedAccount): Promise<"deleted" | "queued" | "refused"> {
    if (!backendSignedIn()) return "deleted";
    const { id, provider, email } = entry.account;
    const identity = { provider, email };
    try {
      await vaultAccountDeletes().deleteAccountOnVault(id, identity);
      return "deleted";
    } catch (deleteError) {
      console.warn(`[accountRemoval] vault delete of ${id} failed; queueing it:`, deleteError);
      try {
        await vaultAccountDeletes().pushAccountDelete(id, identity);
      } catch (queueError) {
        console.warn(`[accountRemoval] queueing the vault delete of ${id} failed:`, queueError);
        const reason = messageOf(deleteError);
        toast("error", reason ? `Couldn't remove account: ${reason}` : "Couldn't remove account");
        return "refused";
      }
      set({ pendingLocalAccountDeletes: withId(get().pendingLocalAccountDeletes, id) });
      return "queued";
    }
  }

  async function removeEverywhere(entry: ConnectedAccount): Promise<void> {
    const { id, email } = entry.account;
    const vault = await deleteOnVault(entry);
    if (vault === "refused") return;
    const result = await applyAccountDeletion(store, id, entry);
    if (!result.ok) {
      toast("error", `Removed ${email}, but local cleanup is incomplete: ${result.errors.join("; ")}`);
    } else if (vault === "queued") {
      toast("info", `Removed ${email} — server cleanup will retry in the background`);
    } else {
      toast("success", `Removed ${email}`);
    }
  }

  async function removeFromDevice(entry: ConnectedAccount, options: DeviceOnlyRemovalOptions): Promise<void> {
    const { id, email } = entry.account;
    // Before the clean-up: a timed vault pull may run while it is in progress.
    if (backendSignedIn() && !options.skipDeviceOnlyGate) {
      set({ deviceOnlyDeletedAccountIds: withId(get().deviceOnlyDeletedAccountIds, id) });
    }
    const result = await applyAccountDeletion(store, id, entry);
    if (options.silent) return;
    if (result.ok) toast("success", `Signed out of ${email} on this device`);
    else
      toast("error", `Signed out of ${email}, but local cleanup is incomplete: ${result.errors.join("; ")}`);
  }

  return {
    removeAccount: async (accountId) => {
      breadcrumb("auth", "account removed", { accountId });
      const entry = findEntry(get().accounts, accountId);
      if (!entry) return;
      const companion = companionOf(entry);
      await removeEverywhere(entry);
      if (companion) await removeEverywhere(companion);
    },

    removeAccountFromDeviceOnly: async (accountId, options = {}) => {
      breadcrumb("auth", "account removed (device-only)", { accountId });
      const entry = findEntry(get().accounts, accountId);
      if (!entry) return;
      const companion = companionOf(entry);
      await removeFromDevice(entry, options);
      if (companion) await removeFromDevice(companion, options);
    },

    applyRemoteAccountDeletion: (accountId, identity) => {
      const { accounts } = get();
      const entry =
        findEntry(accounts, accountId) ??
        (identity
          ? accounts.find(
              (e) =>
                e.account.provider === identity.provider &&
                e.account.email.toLowerCase() === identity.email.toLowerCase(),
            )
          : undefined);
      // A redelivered event finds nothing: stay silent.
      if (!entry) return;
      void applyAccountDeletion(store, entry.account.id, entry).catch((error: unknown) =>
        console.warn(`[accountRemoval] remote deletion of ${entry.account.id} failed:`, error),
      );
      toast("info", `Removed ${entry.account.email} from another device`);
    },

    setAccountExcludedFromUnified: (accountId, excluded) => {
      const current = get().unifiedExcludedAccountIds;
      if (current.has(accountId) === excluded) return;
      set({
        unifiedExcludedAccountIds: excluded
          ? withId(current, accountId)
          : new Set([...current].filter((id) => id !== accountId)),
      });
    },

    resetForSignOut: () => set(signedOutFields()),
  };
};
