import type { BlobCell, DatabaseDriver } from "../drivers/types";

/**
 * Bytes per slice of a large BLOB: the host decodes and writes one in a few
 * milliseconds, and its text crosses the bridge in a few messages, where
 * the whole value in one message would hold the host's event loop.
 */
export const BLOB_SLICE_BYTES = 1 << 20;

/** Slices sent before the oldest is answered: the host keeps their order, the page its memory. */
const SLICES_IN_FLIGHT = 4;

export type WriteBlobSlice = NonNullable<DatabaseDriver["writeBlobSlice"]>;

/**
 * Writes `bytes` into `cell`, which holds a zeroblob of their length, one
 * slice after another. Inside the caller's transaction: a slice that fails
 * fails the whole write, and its rollback takes the row with it.
 */
export async function writeBlobInSlices(
  write: WriteBlobSlice,
  cell: BlobCell,
  bytes: Uint8Array,
  sliceBytes = BLOB_SLICE_BYTES,
): Promise<void> {
  const inFlight: Promise<void>[] = [];
  try {
    for (let offset = 0; offset < bytes.length; offset += sliceBytes) {
      if (inFlight.length >= SLICES_IN_FLIGHT) await inFlight.shift();
      inFlight.push(write(cell, offset, bytes.subarray(offset, offset + sliceBytes)));
    }
    await Promise.all(inFlight);
  } catch (error) {
    // Every slice sent has settled before the caller rolls back.
    await Promise.allSettled(inFlight);
    throw error;
  }
}
