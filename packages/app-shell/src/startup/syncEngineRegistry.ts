import { loudSlot } from "@corvanta/core/platform/serviceRegistry";
import type { SyncEngine } from "@corvanta/core/sync/syncEngine";

const slot = loudSlot<SyncEngine>("SyncEngine", "registerSyncEngine");

export const registerSyncEngine = slot.register;
export const getSyncEngine = slot.get;
export const hasSyncEngine = slot.has;
