import { describe, expect, it } from "vitest";

import { createSelectedImagePreload } from "./selectedImagePreload";

function harness(stored: Set<string>, registered = true) {
  const enqueued: string[] = [];
  const preload = createSelectedImagePreload(() => ({
    hasStoredBody: async (accountId, emailId) => stored.has(`${accountId}/${emailId}`),
    enqueueRemoteImages: registered ? (accountId, emailId) => enqueued.push(`${accountId}/${emailId}`) : null,
  }));
  return { preload, enqueued };
}

describe("preloading a selected message's remote images", () => {
  it("queues a stored body once per message, however often or quickly it is selected", async () => {
    const { preload, enqueued } = harness(new Set(["a1/m1", "a2/m1"]));
    await Promise.all([preload("a1", "m1"), preload("a1", "m1")]);
    await preload("a1", "m1");
    await preload("a2", "m1");
    expect(enqueued).toEqual(["a1/m1", "a2/m1"]);
  });

  it("waits for the body: a message selected before its body is stored is queued when selected again after", async () => {
    const stored = new Set<string>();
    const { preload, enqueued } = harness(stored);
    await preload("a1", "m1");
    expect(enqueued).toEqual([]);
    stored.add("a1/m1");
    await preload("a1", "m1");
    expect(enqueued).toEqual(["a1/m1"]);
  });

  it.each([
    ["no preloader runs in this page", harness(new Set(["a1/m1"]), false)],
    [
      "the body lookup fails",
      {
        enqueued: [] as string[],
        preload: createSelectedImagePreload(() => ({
          hasStoredBody: () => Promise.reject(new Error("database closed")),
          enqueueRemoteImages: () => {
            throw new Error("must not be called");
          },
        })),
      },
    ],
  ])("queues nothing and does not throw when %s", async (_case, { preload, enqueued }) => {
    await expect(preload("a1", "m1")).resolves.toBeUndefined();
    expect(enqueued).toEqual([]);
  });
});
