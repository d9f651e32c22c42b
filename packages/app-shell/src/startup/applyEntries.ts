import type { StoredAccount } from "@corvanta/core/models/storedAccount";

import { enqueueBackfillForAccount as defaultBackfill } from "./accountBackfill";
import type { BootstrappedAccount } from "./bootstrapTypes";
import { useInboxStore } from "../stores/inboxStore";
import { isBootstrapSuppressedAccountId } from "./suppressionMarkers";

export interface ApplyEntriesOptions {
  defaultEntry: BootstrappedAccount | undefined;
  enqueueBackfillForAccount?: (account: StoredAccount) => Promise<void>;
  onAddAccountError?: (entry: BootstrappedAccount, error: unknown) => void;
  refreshIdentities?: boolean;
}

/** Puts the bootstrap's accounts into the inbox store, the default one active. */
export function applyBootstrapEntriesToStore(
  entries: readonly BootstrappedAccount[],
  options: ApplyEntriesOptions,
): void {
  const store = useInboxStore.getState();
  const backfill = options.enqueueBackfillForAccount ?? defaultBackfill;
  const addFailed = (entry: BootstrappedAccount, error: unknown) => options.onAddAccountError?.(entry, error);

  for (const entry of entries) {
    const { account } = entry;
    if (isBootstrapSuppressedAccountId(account.id)) continue;
    if (entry.kind === "locked") {
      store.addLockedAccount(account, {
        ...(entry.protonLockedReason !== undefined ? { protonLockedReason: entry.protonLockedReason } : {}),
        ...(entry.protonUnlocking !== undefined ? { protonUnlocking: entry.protonUnlocking } : {}),
      });
    } else if (!entry.adapter) {
      store.addCalendarOnlyAccount(account);
    } else if (entry === options.defaultEntry) {
      void store.setAdapter(account, entry.adapter);
      void Promise.resolve()
        .then(() => backfill(account))
        .catch((error: unknown) => console.warn("[bootstrap] enqueueBackfillForAccount failed:", error));
    } else {
      try {
        void store.addAccount(account, entry.adapter).catch((error: unknown) => addFailed(entry, error));
      } catch (error) {
        addFailed(entry, error);
      }
    }
  }
  const chosen = options.defaultEntry;
  if (chosen && chosen.kind !== "ready" && !isBootstrapSuppressedAccountId(chosen.account.id))
    store.setActiveAccount(chosen.account.id);
  if (options.refreshIdentities)
    for (const entry of entries)
      void Promise.resolve(store.refreshAccountIdentities(entry.account.id)).catch(() => undefined);
}
