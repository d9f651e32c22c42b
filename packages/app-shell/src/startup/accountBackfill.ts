import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { backfillCutoffAtFromDays, resolveOfflineRetentionDays } from "@corvanta/core/utils/offlineRetention";
import { getDatabase, hasDatabase } from "@corvanta/database/databaseSlot";

import { useInboxStore } from "../stores/inboxStore";
import { tryGetReconciler } from "./reconcilerRegistry";
import type { BackfillScheduler } from "./syncSeams";
import { getSyncEngine } from "./syncEngineRegistry";

let scheduler: BackfillScheduler | null = null;

/** Set by the engine's start-up once a backfill scheduler exists. */
export function setBackfillScheduler(next: BackfillScheduler | null): void {
  scheduler = next;
}

export function getBackfillScheduler(): BackfillScheduler | null {
  return scheduler;
}

/** Queues a fill of the folder back to `cutoffAt`, unless what is stored already reaches it. */
export async function enqueueWindowFillIfNeeded(
  accountId: string,
  mailboxId: string,
  cutoffAt: number,
): Promise<void> {
  if (!scheduler || !hasDatabase()) return;
  const mark = await getDatabase().mailboxes.getBackfilledThroughAt(accountId, mailboxId);
  if (mark !== null && mark <= cutoffAt) return;
  await scheduler.enqueue({
    kind: "window_fill",
    accountId,
    mailboxId,
    pageToken: null,
    cutoffAt,
    ...(mark !== null ? { beforeAt: mark } : {}),
  });
}

function windowCutoffFor(accountId: string): number {
  const state = useInboxStore.getState();
  const override = state.offlineRetentionByAccountId[accountId];
  const days = resolveOfflineRetentionDays({
    offlineModeEnabled: state.offlineModeEnabled,
    globalPreset: state.offlineRetentionPreset,
    ...(override ? { accountOverride: override } : {}),
  });
  return backfillCutoffAtFromDays(days);
}

/**
 * For an account restored at launch: its first inbox page, the inbox focused
 * when nothing is yet, the reconciler's projection, then the window fill.
 */
export async function enqueueBackfillForAccount(account: StoredAccount): Promise<void> {
  try {
    await getSyncEngine().bootstrapFirstPage(account.id);
  } catch (error) {
    console.warn("[enqueueBackfillForAccount] first-page bootstrap failed:", error);
    return;
  }
  try {
    const inbox = await getDatabase().mailboxes.findByRole(account.id, "inbox");
    if (!inbox) return;
    const store = useInboxStore.getState();
    if (store.focusedMailboxId === null) {
      store.setFocusedMailboxId(inbox.id, account.id);
      tryGetReconciler()?.setFocus(account.id, inbox.id);
    }
    await tryGetReconciler()?.hydrate();
    await enqueueWindowFillIfNeeded(account.id, inbox.id, windowCutoffFor(account.id));
  } catch (error) {
    console.warn("[enqueueBackfillForAccount] backfill enqueue failed:", error);
  }
}
