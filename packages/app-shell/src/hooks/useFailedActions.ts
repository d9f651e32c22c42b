import { useCallback, useEffect, useState } from "react";

import { getDatabase } from "@corvanta/database/databaseSlot";
import type { OutboxRow } from "@corvanta/database/repositories/outboxRepo";
import type { PendingActionRow } from "@corvanta/database/repositories/pendingActionRepo";

import { drainOutboxForAccount } from "../outbox/outboxRegistry";
import { drainPendingActionsForAccount } from "../sync/actionQueueRegistry";

const drainQuietly = (what: string, drain: Promise<void>) =>
  void drain.catch((error: unknown) => console.warn(`[useFailedActions] ${what} drain failed:`, error));

export type FailedActionRow = PendingActionRow;
export type FailedOutboxRow = OutboxRow;

export interface FailedActionsResult {
  failedActions: PendingActionRow[];
  failedOutbox: OutboxRow[];
  /** Every failed row back to pending with a full retry window. */
  retry(): Promise<void>;
  dismiss(): Promise<void>;
  retryAction(row: PendingActionRow): Promise<void>;
  discardAction(row: PendingActionRow): Promise<void>;
  retryOutbox(row: OutboxRow): Promise<void>;
  discardOutbox(row: OutboxRow): Promise<void>;
}

async function retryAction(row: PendingActionRow): Promise<void> {
  await getDatabase().pendingActions.retryFailed(row.id);
  drainQuietly("action", drainPendingActionsForAccount(row.accountId));
}

// Releases the actions queued behind it before it goes: deleting it alone
// would cascade them away and their changes would never be sent.
const discardAction = (row: PendingActionRow) => getDatabase().pendingActions.complete(row.id);

async function retryOutbox(row: OutboxRow): Promise<void> {
  await getDatabase().outbox.retryFailed(row.id);
  drainQuietly("outbox", drainOutboxForAccount(row.accountId));
}

/** A row the outbox is sending right now stays; the next failure lists it again. */
async function discardOutbox(row: OutboxRow): Promise<void> {
  await getDatabase().outbox.delete(row.id);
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
    for (const row of failures.failedActions) await retryAction(row);
    for (const row of failures.failedOutbox) await retryOutbox(row);
  }, [failures]);

  const dismiss = useCallback(async () => {
    for (const row of failures.failedActions) await discardAction(row);
    for (const row of failures.failedOutbox) await discardOutbox(row);
  }, [failures]);

  return { ...failures, retry, dismiss, retryAction, discardAction, retryOutbox, discardOutbox };
}
