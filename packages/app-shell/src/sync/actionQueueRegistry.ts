import type { EmailAdapter } from "@corvanta/core/adapters/emailAdapter";
import { getPowerEvents } from "@corvanta/core/platform/powerEvents";
import { loudSlot } from "@corvanta/core/platform/serviceRegistry";
import { ActionQueue } from "@corvanta/core/sync/actionQueue/actionQueue";
import { dispatchPendingOp, type PendingOp } from "@corvanta/core/sync/mutations/pendingOp";
import { getDatabase } from "@corvanta/database/databaseSlot";

const slot = loudSlot<ActionQueue>("ActionQueue", "registerActionQueue");

export const registerActionQueue = slot.register;
export const getActionQueue = slot.get;
export const hasActionQueue = slot.has;

/** Harmless before start-up registered a queue: nothing is queued (null). */
export function enqueuePendingAction(accountId: string, op: PendingOp): Promise<number> | null {
  return slot.has() ? slot.get().enqueue(accountId, op) : null;
}

export function drainPendingActionsForAccount(accountId: string): Promise<void> {
  return slot.has() ? slot.get().drainAccount(accountId) : Promise.resolve();
}

let shared: ActionQueue | null = null;

/**
 * The page's one queue over the registered database, started. A second
 * call answers the same queue.
 */
export function initActionQueueShared(options: {
  resolveAdapter: (accountId: string) => EmailAdapter | null;
}): ActionQueue {
  if (shared) return shared;
  const queue = new ActionQueue({
    db: getDatabase(),
    resolveAdapter: options.resolveAdapter,
    dispatch: dispatchPendingOp,
    powerEvents: getPowerEvents(),
  });
  shared = queue;
  registerActionQueue(queue);
  void queue.start();
  return queue;
}
