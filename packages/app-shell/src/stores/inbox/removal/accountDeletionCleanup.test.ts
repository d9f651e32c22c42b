import { describe, expect, it, vi } from "vitest";

import { type AccountDeletionCleanupPorts, runAccountDeletionCleanup } from "./accountDeletionCleanup";

type Step =
  | "removeToken"
  | "deletePendingActionsForAccount"
  | "deleteAccountRow"
  | "drainPendingActionsForAccount"
  | "drainOutboxForAccount"
  | "purgeUnreferencedBlobsNow"
  | "markSearchAccountForDeletion";

/** Ports that record their calls; `failing` names the step that rejects with "boom". */
function recordingPorts(failing?: Step | "unregisterAdapter" | "drainSearchDeletion") {
  const calls: string[] = [];
  const step = (name: string) => async () => {
    calls.push(name);
    if (name === failing) throw new Error("boom");
  };
  let drained = 0;
  const warn = vi.fn();
  const ports: AccountDeletionCleanupPorts = {
    accountId: "gone",
    removeToken: step("removeToken"),
    deletePendingActionsForAccount: step("deletePendingActionsForAccount"),
    deleteAccountRow: step("deleteAccountRow"),
    deleteCalendarAdapterCacheEntry: () => void calls.push("deleteCalendarAdapterCacheEntry"),
    evictContactEngine: () => void calls.push("evictContactEngine"),
    unregisterAdapter: () => {
      calls.push("unregisterAdapter");
      if (failing === "unregisterAdapter") throw new Error("boom");
    },
    drainPendingActionsForAccount: step("drainPendingActionsForAccount"),
    drainOutboxForAccount: step("drainOutboxForAccount"),
    purgeUnreferencedBlobsNow: step("purgeUnreferencedBlobsNow"),
    markSearchAccountForDeletion: step("markSearchAccountForDeletion"),
    drainSearchDeletion: async (chunk) => {
      calls.push(`drainSearchDeletion:${chunk}`);
      if (failing === "drainSearchDeletion") throw new Error("boom");
      return ++drained === 3;
    },
    pause: async (ms) => void calls.push(`pause:${ms}`),
    warn,
  };
  return { ports, calls, warn };
}

describe("runAccountDeletionCleanup", () => {
  it("evicts and unregisters first, runs the four tracks, then the blob sweep and the search drain in batches", async () => {
    const { ports, calls, warn } = recordingPorts();
    expect(await runAccountDeletionCleanup(ports)).toEqual([]);
    expect(calls.slice(0, 3)).toEqual([
      "deleteCalendarAdapterCacheEntry",
      "evictContactEngine",
      "unregisterAdapter",
    ]);
    expect(new Set(calls.slice(3, 8))).toEqual(
      new Set([
        "removeToken",
        "deletePendingActionsForAccount",
        "deleteAccountRow",
        "drainPendingActionsForAccount",
        "drainOutboxForAccount",
      ]),
    );
    expect(calls.indexOf("deletePendingActionsForAccount")).toBeLessThan(calls.indexOf("deleteAccountRow"));
    expect(calls.slice(8)).toEqual([
      "purgeUnreferencedBlobsNow",
      "markSearchAccountForDeletion",
      "drainSearchDeletion:200",
      "pause:100",
      "drainSearchDeletion:200",
      "pause:100",
      "drainSearchDeletion:200",
    ]);
    expect(warn).not.toHaveBeenCalled();
  });

  it.each([
    ["removeToken", ["Keychain purge failed: boom"]],
    ["deleteAccountRow", ["Local cache cleanup failed: boom"]],
    ["purgeUnreferencedBlobsNow", ["Blob cleanup failed: boom"]],
    ["markSearchAccountForDeletion", ["Search cleanup failed: boom"]],
    ["drainSearchDeletion", ["Search cleanup failed: boom"]],
    ["deletePendingActionsForAccount", []],
    ["drainPendingActionsForAccount", []],
    ["drainOutboxForAccount", []],
    ["unregisterAdapter", []],
  ] as const)(
    "a failing %s is logged, reported as %j, and every other step still runs",
    async (failing, errors) => {
      const { ports, calls, warn } = recordingPorts(failing);
      expect(await runAccountDeletionCleanup(ports)).toEqual(errors);
      expect(warn).toHaveBeenCalledTimes(1);
      expect(warn.mock.calls[0]?.[0]).toMatch(/ of gone failed:$/);
      for (const step of [
        "removeToken",
        "deleteAccountRow",
        "purgeUnreferencedBlobsNow",
        "markSearchAccountForDeletion",
      ]) {
        expect(calls).toContain(step);
      }
    },
  );

  it("skips the blob and search steps it is not given", async () => {
    const { ports, calls } = recordingPorts();
    delete ports.purgeUnreferencedBlobsNow;
    delete ports.markSearchAccountForDeletion;
    delete ports.drainSearchDeletion;
    expect(await runAccountDeletionCleanup(ports)).toEqual([]);
    expect(calls.some((call) => /Blobs|Search/.test(call))).toBe(false);
  });
});
