import { describe, expect, it } from "vitest";

import {
  getActionQueue,
  drainPendingActionsForAccount,
  enqueuePendingAction,
  hasActionQueue,
} from "./actionQueueRegistry";
import { getBlobStore, hasBlobStore } from "./blobStoreRegistry";

describe("before start-up registers them", () => {
  it("the getters name the registration start-up forgot", () => {
    expect(hasActionQueue()).toBe(false);
    expect(() => getActionQueue()).toThrow(
      "[app-shell] ActionQueue not registered — call registerActionQueue() in bootstrap",
    );
    expect(hasBlobStore()).toBe(false);
    expect(() => getBlobStore()).toThrow(
      "[app-shell] BlobStore not registered — call registerBlobStore() in bootstrap",
    );
  });

  it("the queue facades do nothing", async () => {
    expect(enqueuePendingAction("a1", { op: "trash", payload: { emailIds: ["m1"] } })).toBeNull();
    await expect(drainPendingActionsForAccount("a1")).resolves.toBeUndefined();
  });
});
