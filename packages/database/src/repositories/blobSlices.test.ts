import { describe, expect, it } from "vitest";

import type { BlobCell } from "../drivers/types";
import { writeBlobInSlices } from "./blobSlices";

const CELL: BlobCell = { table: "blobs", column: "bytes", rowid: 1 };

/** Holds the thread for `ms`, as encoding a slice does. */
const busyFor = (ms: number) => {
  const until = performance.now() + ms;
  while (performance.now() < until) {
    // encoding
  }
};

describe("writeBlobInSlices", () => {
  it("gives the thread back between slices, so a task queued meanwhile runs before the write ends", async () => {
    const events: string[] = [];
    const bytes = new Uint8Array(12).map((_, i) => i);
    const written: number[] = [];
    const write = async (_cell: BlobCell, offset: number, slice: Uint8Array) => {
      busyFor(5);
      written.push(...slice);
      events.push(`slice at ${offset}`);
    };
    setTimeout(() => events.push("queued task"), 0);
    await writeBlobInSlices(write, CELL, bytes, 2);
    expect(written).toEqual([...bytes]);
    expect(events.indexOf("queued task")).toBeGreaterThan(0);
    expect(events.indexOf("queued task")).toBeLessThan(events.length - 1);
  });

  it("waits for every slice sent before a failure reaches the caller", async () => {
    const settled: number[] = [];
    const write = (_cell: BlobCell, offset: number) =>
      new Promise<void>((resolve, reject) =>
        setTimeout(() => {
          settled.push(offset);
          if (offset === 0) reject(new Error("disk full"));
          else resolve();
        }, 5),
      );
    await expect(writeBlobInSlices(write, CELL, new Uint8Array(6), 2)).rejects.toThrow("disk full");
    expect(settled).toEqual([0, 2, 4]);
  });
});
