import { nextTask } from "@corvanta/core/utils/nextTask";

import type { BlobCell, DatabaseDriver } from "../drivers/types";

/**
 * Bytes per slice of a large BLOB: the page encodes one and the host decodes
 * and writes it in a few milliseconds each, where the whole value in one
 * message would hold both threads for as long as it takes.
 */
export const BLOB_SLICE_BYTES = 1 << 18;

/** Slices sent before the oldest is answered: the host keeps their order, the page its memory. */
const SLICES_IN_FLIGHT = 4;

export type WriteBlobSlice = NonNullable<DatabaseDriver["writeBlobSlice"]>;

/**
 * Writes `bytes` into `cell`, which holds a zeroblob of their length, one
 * slice after another. Inside the caller's transaction: a slice that fails
 * fails the whole write, and its rollback takes the row with it. Encoding
 * a slice takes the page's thread for a few milliseconds, so each is sent
 * in a task of its own and whatever the page was showing paints in between.
 */
export async function writeBlobInSlices(
  write: WriteBlobSlice,
  cell: BlobCell,
  bytes: Uint8Array,
  sliceBytes = BLOB_SLICE_BYTES,
): Promise<void> {
  const inFlight: Promise<void>[] = [];
  let failed = false;
  try {
    for (let offset = 0; offset < bytes.length; offset += sliceBytes) {
      // One slice's encoding per task: waiting for the host's answer moves the loop to the task that brings it.
      if (inFlight.length >= SLICES_IN_FLIGHT) await inFlight.shift();
      else if (offset > 0) await nextTask();
      if (failed) break;
      const sent = write(cell, offset, bytes.subarray(offset, offset + sliceBytes));
      // A slice may fail while the loop waits for its next task: that is seen at once (no later
      // slice is sent), and the failure reaches the caller below.
      sent.catch(() => {
        failed = true;
      });
      inFlight.push(sent);
    }
    await Promise.all(inFlight);
  } catch (error) {
    // Every slice sent has settled before the caller rolls back.
    await Promise.allSettled(inFlight);
    throw error;
  }
}
