import { describe, expect, it, vi } from "vitest";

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
    const answers = new Map<number, { resolve(): void; reject(error: Error): void }>();
    const write = (_cell: BlobCell, offset: number) =>
      new Promise<void>((resolve, reject) => answers.set(offset, { resolve, reject }));
    const result = writeBlobInSlices(write, CELL, new Uint8Array(6), 2);
    let heard = false;
    result.catch(() => {
      heard = true;
    });
    await vi.waitFor(() => expect(answers.size).toBe(3));
    answers.get(0)?.reject(new Error("disk full"));
    await new Promise((settle) => setTimeout(settle, 10));
    expect(heard).toBe(false);
    answers.get(2)?.resolve();
    answers.get(4)?.resolve();
    await expect(result).rejects.toThrow("disk full");
  });

  it("sends no further slice once one has failed, however soon the failure comes", async () => {
    const sent: number[] = [];
    const write = async (_cell: BlobCell, offset: number) => {
      sent.push(offset);
      if (offset === 0) throw new Error("disk full");
    };
    await expect(writeBlobInSlices(write, CELL, new Uint8Array(8), 2)).rejects.toThrow("disk full");
    expect(sent).toEqual([0]);
  });
});
