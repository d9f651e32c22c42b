import { loudSlot } from "@corvanta/core/platform/serviceRegistry";
import type { ActivitySource } from "@corvanta/core/sync/activityGate";
import { BackfillScheduler } from "@corvanta/core/sync/backfill/backfillScheduler";
import {
  HydrationCoordinator,
  registerHydrationCoordinator,
} from "@corvanta/core/sync/folderIds/hydrationCoordinator";
import { type SyncClock, systemClock } from "@corvanta/core/sync/clock";
import type { SyncEngine } from "@corvanta/core/sync/syncEngine";
import { getDatabase } from "@corvanta/database/databaseSlot";

import { isOnline } from "../startup/powerAccess";
import { registerBackfillSchedulerFactory } from "../startup/syncSeams";
import { getSyncEngine } from "../startup/syncEngineRegistry";

const slot = loudSlot<BackfillScheduler>("BackfillScheduler", "registerBackfillScheduler");
export const registerBackfillScheduler = slot.register;
export const getBackfillScheduler = slot.get;
export const hasBackfillScheduler = slot.has;

/**
 * The scheduler over the engine's pages, registered and started, with the
 * engine's folder-id walks and envelope requests routed through it and the
 * viewport coordinator told when envelopes landed.
 */
export function initBackfillScheduler(
  bus: ActivitySource,
  engine: SyncEngine,
  clock: SyncClock = systemClock,
): BackfillScheduler {
  const scheduler = new BackfillScheduler({
    bus,
    runPage: (task) => engine.runBackfillPage(task),
    shouldProceedForNetwork: isOnline,
    clock,
  });
  registerBackfillScheduler(scheduler);
  scheduler.start();
  const coordinator = new HydrationCoordinator({
    listExistingIds: (accountId, ids) => getDatabase().emails.listExistingIds(accountId, ids),
    enqueue: (accountId, ids, priority) =>
      scheduler.enqueue({ kind: "envelope_hydrate", accountId, ids, priority }),
    clock,
  });
  engine.setFolderIdHooks({
    onEnqueueFolderIdWalk: (accountId, mailboxId) =>
      scheduler.enqueue({ kind: "folder_id_walk", accountId, mailboxId, pageToken: null }),
    hasFolderIdWalkQueued: (accountId, mailboxId) =>
      scheduler.hasTask(accountId, (task) => task.kind === "folder_id_walk" && task.mailboxId === mailboxId),
    onEnqueueEnvelopeHydrate: (accountId, ids, priority) =>
      scheduler.enqueue({ kind: "envelope_hydrate", accountId, ids, priority }),
    onEnvelopesHydrated: (accountId, ids) => coordinator.markHydrated(accountId, ids),
  });
  registerHydrationCoordinator(coordinator);
  return scheduler;
}

/** Start-up builds the scheduler through this factory once the engine runs. */
export function registerBackfill(): void {
  registerBackfillSchedulerFactory(({ bus }) => initBackfillScheduler(bus, getSyncEngine()));
}
