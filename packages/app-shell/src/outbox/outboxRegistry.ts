import type { DraftEmail } from "@corvanta/core/models/draft";
import { loudSlot } from "@corvanta/core/platform/serviceRegistry";
import type { OutboxService } from "@corvanta/core/sync/outbox/outboxService";

const slot = loudSlot<OutboxService>("OutboxService", "registerOutboxService");

export function registerOutboxService(service: OutboxService): void {
  slot.register(service);
}

export function getOutboxService(): OutboxService {
  return slot.get();
}

export function hasOutboxService(): boolean {
  return slot.has();
}

/** Queues a message for sending; without a service the message would be lost, so this throws. */
export function enqueueOutboxSend(
  accountId: string,
  draft: DraftEmail,
  scheduledSendAt?: Date | null,
): Promise<number> {
  if (!slot.has()) {
    return Promise.reject(
      new Error("[app-shell] OutboxService not registered — cannot enqueue outgoing mail"),
    );
  }
  return slot.get().enqueue(accountId, draft, scheduledSendAt);
}

/** Sends what is waiting for the account now; nothing without a service. */
export function drainOutboxForAccount(accountId: string): Promise<void> {
  return slot.has() ? slot.get().drainAccount(accountId) : Promise.resolve();
}

/** Sends one waiting row now, past any back-off, with the rest of its account's queue. */
export function retryOutboxRowNow(rowId: number, accountId: string): Promise<void> {
  return slot.has() ? slot.get().retryNow(rowId, accountId) : Promise.resolve();
}
