import { loudSlot } from "../platform/serviceRegistry";
import type { SyncEngine } from "./syncEngine";

const slot = loudSlot<SyncEngine>("SyncEngine", "registerSyncEngine");

/** The page's one synchronisation engine, installed by start-up. */
export const registerSyncEngine = (engine: SyncEngine): void => slot.register(engine);
export const getSyncEngine = (): SyncEngine => slot.get();
export const hasSyncEngine = (): boolean => slot.has();
