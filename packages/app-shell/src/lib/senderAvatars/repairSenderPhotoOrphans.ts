import type { BlobStore } from "@corvanta/core/sync/blobs/blobStore";
import {
  SENDER_PHOTO_SOURCES,
  type SenderPhotoRow,
  type SenderPhotoSource,
} from "@corvanta/core/models/senderPhoto";

/** What the repair needs of the table. */
export interface SenderPhotoListing {
  listAll(source: SenderPhotoSource): Promise<SenderPhotoRow[]>;
  delete(source: SenderPhotoSource, key: string): Promise<void>;
}

/** Removes rows whose blob is gone, so the next lookup fetches again; answers how many went. */
export async function repairSenderPhotoOrphans(
  repo: SenderPhotoListing,
  blobStore: Pick<BlobStore, "get">,
): Promise<number> {
  let removed = 0;
  for (const source of SENDER_PHOTO_SOURCES) {
    for (const row of await repo.listAll(source)) {
      if (row.sha === null || (await blobStore.get(row.sha)) !== null) continue;
      await repo.delete(source, row.key);
      removed += 1;
    }
  }
  return removed;
}
