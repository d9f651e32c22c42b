import { describe, expect, it } from "vitest";

import {
  beginOp,
  endOp,
  inFlightOpCount,
  inFlightOpsDroppedForCap,
  snapshotInFlightOps,
  trackOp,
} from "./inFlightOps";

describe("the in-flight operation registry", () => {
  it("tracks operations oldest first and ends them, also when they fail", async () => {
    const first = beginOp("db.open", { file: "corvanta.db" });
    const second = beginOp("sync.pull");
    await expect(
      trackOp("body.fetch", undefined, async () => {
        throw new Error("offline");
      }),
    ).rejects.toThrow("offline");
    const snapshot = snapshotInFlightOps(Date.now() + 50, 1);
    expect(snapshot).toEqual([
      { label: "db.open", ageMs: expect.any(Number), attrs: { file: "corvanta.db" } },
    ]);
    expect(snapshot[0]?.ageMs).toBeGreaterThanOrEqual(50);
    endOp(first);
    endOp(second);
    endOp(0);
    expect(inFlightOpCount()).toBe(0);
  });

  it("refuses the 257th operation and counts the refusal", () => {
    const ids = Array.from({ length: 257 }, (_, i) => beginOp(`op.${i}`));
    expect(ids[255]).not.toBe(0);
    expect(ids[256]).toBe(0);
    expect(inFlightOpsDroppedForCap()).toBe(1);
    ids.forEach(endOp);
    expect(inFlightOpCount()).toBe(0);
  });
});
