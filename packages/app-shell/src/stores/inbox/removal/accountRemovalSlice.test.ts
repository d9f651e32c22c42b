import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { StoredAccount } from "@corvanta/core/models/storedAccount";

import { useAuthStore } from "../../authStore";
import { inboxStoreInitialState, useInboxStore } from "../../inboxStore";
import { registerVaultAccountDeletes, resetVaultAccountDeletes } from "./vaultAccountDeletes";

const store = () => useInboxStore.getState();

function account(id: string, fields: Partial<StoredAccount> = {}): StoredAccount {
  return {
    id,
    provider: "imap",
    email: `${id}@example.org`,
    displayName: id,
    identities: [],
    tokens: { accessToken: "", refreshToken: "", expiresAt: new Date(0), scope: "", tokenType: "" },
    session: null,
    ...fields,
  };
}

const offline = () => Promise.reject(new Error("offline"));
const fine = () => Promise.resolve();

beforeEach(() => {
  useInboxStore.setState(inboxStoreInitialState, true);
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
  vi.spyOn(console, "info").mockImplementation(() => undefined);
});

afterEach(() => {
  resetVaultAccountDeletes();
  useAuthStore.setState({ status: "signed-out" });
  vi.restoreAllMocks();
});

describe("removing an account everywhere while signed in", () => {
  it.each([
    ["the vault delete succeeds", fine, fine, "success", "Removed a@example.org", [], ["b"]],
    [
      "the vault delete fails and is queued",
      offline,
      fine,
      "info",
      "Removed a@example.org — server cleanup will retry in the background",
      ["a"],
      ["b"],
    ],
    ["both fail", offline, offline, "error", "Couldn't remove account: offline", [], ["a", "b"]],
  ] as const)("when %s", async (_name, deleteNow, queue, kind, message, pending, left) => {
    useAuthStore.setState({ status: "signed-in" });
    const calls: string[] = [];
    registerVaultAccountDeletes({
      deleteAccountOnVault: (id, identity) => (calls.push(`delete ${id} ${identity.email}`), deleteNow()),
      pushAccountDelete: (id) => (calls.push(`queue ${id}`), queue()),
    });
    store().addLockedAccount(account("a"));
    store().addLockedAccount(account("b"));

    await store().removeAccount("a");

    expect(calls[0]).toBe("delete a a@example.org");
    expect(store().toasts.map((t) => [t.kind, t.message])).toEqual([[kind, message]]);
    expect([...store().pendingLocalAccountDeletes]).toEqual(pending);
    expect(store().accounts.map((e) => e.account.id)).toEqual(left);
  });

  it("removes the linked iCloud calendar-and-contacts account after the mail account, each with its toast", async () => {
    const toasts: string[] = [];
    useInboxStore.subscribe((s, prev) => {
      if (s.toasts !== prev.toasts && s.toasts[0]) toasts.push(s.toasts[0].message);
    });
    store().addLockedAccount(account("mail", { email: "me@icloud.com" }));
    store().addLockedAccount(
      account("dav", {
        provider: "dav",
        email: "me@icloud.com",
        dav: { serverProfile: "icloud", linkedMailAccountId: "mail" },
      }),
    );
    store().addLockedAccount(
      account("other", {
        provider: "dav",
        email: "you@icloud.com",
        dav: { serverProfile: "icloud", linkedMailAccountId: "x" },
      }),
    );

    await store().removeAccount("mail");

    expect(store().accounts.map((e) => e.account.id)).toEqual(["other"]);
    expect(toasts).toEqual(["Removed me@icloud.com", "Removed me@icloud.com"]);
  });
});

describe("the per-device gates", () => {
  it("a device-only sign-out without a backend account records no gate", async () => {
    store().addLockedAccount(account("a"));
    await store().removeAccountFromDeviceOnly("a");
    expect(store().deviceOnlyDeletedAccountIds.size).toBe(0);
    expect(store().toasts[0]?.message).toBe("Signed out of a@example.org on this device");
  });

  it("a silent purge of a duplicate row, signed in, records nothing and says nothing", async () => {
    useAuthStore.setState({ status: "signed-in" });
    store().addLockedAccount(account("a"));
    await store().removeAccountFromDeviceOnly("a", { skipDeviceOnlyGate: true, silent: true });
    expect(store().deviceOnlyDeletedAccountIds.size).toBe(0);
    expect(store().toasts).toEqual([]);
    expect(store().accounts).toEqual([]);
  });

  it("excluding from the unified views changes the set only when it differs", () => {
    const before = store().unifiedExcludedAccountIds;
    store().setAccountExcludedFromUnified("a", false);
    expect(store().unifiedExcludedAccountIds).toBe(before);
    store().setAccountExcludedFromUnified("a", true);
    const added = store().unifiedExcludedAccountIds;
    expect([...added]).toEqual(["a"]);
    store().setAccountExcludedFromUnified("a", true);
    expect(store().unifiedExcludedAccountIds).toBe(added);
    store().setAccountExcludedFromUnified("a", false);
    expect(store().unifiedExcludedAccountIds.size).toBe(0);
  });
});
