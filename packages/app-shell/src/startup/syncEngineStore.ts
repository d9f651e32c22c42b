import type { SyncStore } from "@corvanta/core/sync/syncStore";

/** The mail store as the synchronisation wiring uses it; the opened `Database` satisfies it. */
export interface SyncWiringStore extends SyncStore {
  folderIdIndex: { bulkCopyFromEmailMailboxesIfEmpty(observedAt: number): Promise<number> };
  close(): Promise<void>;
}
