import { getDatabase, hasDatabase } from "@corvanta/database/databaseSlot";

import { tryGetReconciler } from "../../../startup/reconcilerRegistry";
import { deriveAccountSelectors } from "../accountRegistryModel";
import type { ConnectedAccount } from "../accountTypes";
import type { InboxState } from "../inboxState";
import { type AccountDeletionCleanupResult, runAccountDeletionCleanup } from "./accountDeletionCleanup";
import { buildAccountDeletionStatePatch } from "./accountDeletionPatch";
import { accountDeletionPorts } from "./accountDeletionPorts";

export interface InboxStoreAccess {
  getState(): InboxState;
  setState(patch: Partial<InboxState>): void;
}

async function selectionBelongsTo(state: InboxState, accountId: string): Promise<boolean> {
  const { selectedEmailId } = state;
  if (selectedEmailId === null || !hasDatabase()) return false;
  try {
    return (await getDatabase().emails.findAccountIdForEmail(selectedEmailId)) === accountId;
  } catch {
    return false;
  }
}

/**
 * Removes an account from this device: the store drops it at once, then
 * its credentials, rows, blobs and index entries are cleaned up.
 */
export async function applyAccountDeletion(
  store: InboxStoreAccess,
  accountId: string,
  removedEntry: ConnectedAccount,
): Promise<AccountDeletionCleanupResult> {
  const stopPush = (removedEntry.adapter as { stopPush?: () => unknown } | null)?.stopPush;
  if (stopPush) {
    void Promise.resolve()
      .then(() => stopPush.call(removedEntry.adapter))
      .catch(() => undefined);
  }
  const clearSelection = await selectionBelongsTo(store.getState(), accountId);
  store.setState(
    buildAccountDeletionStatePatch(store.getState(), accountId, deriveAccountSelectors, { clearSelection }),
  );
  tryGetReconciler()?.forgetAccount(accountId);
  const db = hasDatabase() ? getDatabase() : null;
  const ports = await accountDeletionPorts(db, accountId, { blobSweep: true });
  const errors = await runAccountDeletionCleanup(ports);
  return { ok: errors.length === 0, errors };
}
