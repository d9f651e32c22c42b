import { beforeEach, describe, expect, it } from "vitest";

import { lookupSenderPhoto, useSenderPhotoStore } from "./senderPhotoStore";

beforeEach(() => useSenderPhotoStore.getState().hydrate([]));

describe("useSenderPhotoStore", () => {
  it("hydrate replaces the map; upserts follow; lookups ignore case", () => {
    const store = useSenderPhotoStore.getState();
    store.upsert("domain", "old.test", { sha: "a", fetchedAt: 1 });
    store.hydrate([{ source: "domain", key: "shop.test", sha: "b", fetchedAt: 2 }]);
    store.upsert("google-person", "x@gmail.com", { sha: null, fetchedAt: 3 });
    const state = useSenderPhotoStore.getState();
    expect(lookupSenderPhoto(state, "domain", "old.test")).toBeUndefined();
    expect(lookupSenderPhoto(state, "domain", "Shop.Test")).toEqual({ sha: "b", fetchedAt: 2 });
    expect(lookupSenderPhoto(state, "google-person", "x@gmail.com")).toEqual({ sha: null, fetchedAt: 3 });
  });

  it("evicts entries older than the cutoff and leaves the map alone when none is", () => {
    const store = useSenderPhotoStore.getState();
    store.hydrate([
      { source: "domain", key: "old.test", sha: "a", fetchedAt: 10 },
      { source: "domain", key: "new.test", sha: "b", fetchedAt: 20 },
    ]);
    const before = useSenderPhotoStore.getState().photos;
    store.evictOlderThan(5);
    expect(useSenderPhotoStore.getState().photos).toBe(before);
    store.evictOlderThan(15);
    expect([...useSenderPhotoStore.getState().photos.keys()]).toEqual(["domain|new.test"]);
  });
});
