import { useCallback, useEffect, useState } from "react";

import { getDatabase } from "@corvanta/database/databaseSlot";
import type { OutboxRow } from "@corvanta/database/repositories/outboxRepo";
import type { PendingActionRow } from "@corvanta/database/repositories/pendingActionRepo";

export interface FailedActionsResult {
  failedActions: PendingActionRow[];
  failedOutbox: OutboxRow[];
  /** Every failed row back to pending with a full retry window. */
  retry(): Promise<void>;
  dismiss(): Promise<void>;
}

interface Failures {
  failedActions: PendingActionRow[];
  failedOutbox: OutboxRow[];
}

async function readFailures(): Promise<Failures> {
  const db = getDatabase();
  const failedActions: PendingActionRow[] = [];
  const failedOutbox: OutboxRow[] = [];
  for (const account of await db.accounts.listAll()) {
    failedActions.push(...(await db.pendingActions.listFailed(account.id)));
    failedOutbox.push(...(await db.outbox.listByStatus(account.id, "failed_hard")));
  }
  return { failedActions, failedOutbox };
}

/** The failure banner's rows, kept current by the queues' change events, with its two actions. */
export function useFailedActions(): FailedActionsResult {
  const [failures, setFailures] = useState<Failures>({ failedActions: [], failedOutbox: [] });

  useEffect(() => {
    let mounted = true;
    const refresh = () =>
      void readFailures().then(
        (next) => mounted && setFailures(next),
        (error: unknown) => console.warn("[useFailedActions] refresh failed:", error),
      );
    refresh();
    const unsubscribe = getDatabase().events.subscribe((event) => {
      if (event.kind === "pending_actions" || event.kind === "outbox") refresh();
    });
    return () => {
      mounted = false;
      unsubscribe();
    };
  }, []);

  const retry = useCallback(async () => {
    const db = getDatabase();
    for (const row of failures.failedActions) await db.pendingActions.retryFailed(row.id);
    for (const row of failures.failedOutbox) await db.outbox.retryFailed(row.id);
  }, [failures]);

  const dismiss = useCallback(async () => {
    const db = getDatabase();
    // Releases the actions queued behind each one before it goes: deleting it
    // alone would cascade them away and their changes would never be sent.
    for (const row of failures.failedActions) await db.pendingActions.complete(row.id);
    for (const row of failures.failedOutbox) await db.outbox.delete(row.id);
  }, [failures]);

  return { ...failures, retry, dismiss };
}
