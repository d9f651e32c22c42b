import { loudSlot } from "@corvanta/core/platform/serviceRegistry";
import { type BlobStore, createInlineBlobStore } from "@corvanta/core/sync/blobs/blobStore";
import { getDatabase } from "@corvanta/database/databaseSlot";

const slot = loudSlot<BlobStore>("BlobStore", "registerBlobStore");

export const registerBlobStore = slot.register;
export const getBlobStore = slot.get;
export const hasBlobStore = slot.has;

/** The inline-only store over the registered database; start-up calls it before the sync engine starts. */
export function initWebBlobStore(): BlobStore {
  const store = createInlineBlobStore(getDatabase());
  registerBlobStore(store);
  return store;
}
