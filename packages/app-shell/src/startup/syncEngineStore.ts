import type { FolderIdIndexStore, SyncStore } from "@corvanta/core/sync/syncStore";

/** The mail store as the synchronisation wiring uses it; the opened `Database` satisfies it. */
export interface SyncWiringStore extends SyncStore {
  folderIdIndex: FolderIdIndexStore & {
    bulkCopyFromEmailMailboxesIfEmpty(observedAt: number): Promise<number>;
  };
  close(): Promise<void>;
}
