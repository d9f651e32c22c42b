import { beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { addRemoteGroup } from "../components/banners/RemoteAccountAddBanner";
import type { PendingRemoteAccountAdd } from "../stores/inbox/accountTypes";
import { inboxStoreInitialState, useInboxStore } from "../stores/inboxStore";
import { registerVaultAccountHealth } from "./registerVaultAccountHealth";
import { registerVaultPullAndApply } from "./vaultPullSeam";

const store = () => useInboxStore.getState();
const entry: PendingRemoteAccountAdd = {
  accountId: "new-1",
  accountEmail: "new@mail.test",
  accountProvider: "imap",
  originDeviceLabel: "Another device",
  receivedAt: 1,
};

beforeAll(() => registerVaultAccountHealth());
beforeEach(() => {
  useInboxStore.setState(inboxStoreInitialState, true);
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
});

describe("the remote-add banner's fetcher", () => {
  it("approves the account and applies a full snapshot, which still holds the record a delta has passed", async () => {
    const calls: string[] = [];
    registerVaultPullAndApply({
      forceSnapshotOnNextPull: () => void calls.push("snapshot"),
      pull: async () => (calls.push("pull"), { vaultVersion: 9 } as never),
      apply: async () =>
        void calls.push(`apply approved=${store().approvedRemoteAccountIds.includes("new-1")}`),
    });
    store().addPendingRemoteAccount(entry);

    await addRemoteGroup([entry]);

    expect(calls).toEqual(["snapshot", "pull", "apply approved=true"]);
    expect(store().pendingRemoteAccountAdds).toEqual([]);
  });

  it("asks again when the pull fails", async () => {
    registerVaultPullAndApply({
      forceSnapshotOnNextPull: () => undefined,
      pull: () => Promise.reject(new Error("offline")),
      apply: async () => undefined,
    });
    store().addPendingRemoteAccount(entry);

    await addRemoteGroup([entry]);

    expect(store().pendingRemoteAccountAdds).toEqual([entry]);
    expect(store().approvedRemoteAccountIds.includes("new-1")).toBe(false);
  });
});
