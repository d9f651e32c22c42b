import { registerSettingsService, type SettingsObject } from "@corvanta/core/platform/settingsService";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { registerAccountPersister } from "@corvanta/core/platform/tokenStore/accountPersister";

import { inboxStoreInitialState, useInboxStore } from "../stores/inboxStore";
import { lockedEntry, readyEntry } from "../testing/bootstrapFixtures";
import { applyBootstrapEntriesToStore } from "./applyEntries";
import { runBootstrapFirstSync } from "./firstSync";
import { registerAdapterRegistry } from "./adapterRegistry";
import { prehydrateBootstrapSettings } from "./prehydrateSettings";
import { registerSignInSource, type SignInState } from "./sessionSeams";
import { clearLocalAccountSuppressionMarkers, isBootstrapSuppressedAccountId } from "./suppressionMarkers";

const initialState = inboxStoreInitialState;
const store = () => useInboxStore.getState();
let stored: SettingsObject;
let adapters: string[];

function signedIn(state: SignInState): void {
  registerSignInSource({ state: () => state, subscribe: () => () => undefined });
}

beforeEach(() => {
  useInboxStore.setState(initialState, true);
  stored = {};
  registerSettingsService({
    loadSettings: async () => structuredClone(stored),
    saveSettings: async (next) => void (stored = structuredClone(next)),
  });
  adapters = [];
  registerAdapterRegistry(
    (accountId) => adapters.push(accountId),
    () => undefined,
  );
  registerAccountPersister(async () => undefined);
});

afterEach(() => vi.restoreAllMocks());

describe("prehydrateBootstrapSettings", () => {
  it("restores the selection settings and markers, skipping values of the wrong type", async () => {
    stored = {
      defaultAccountId: "b",
      defaultToUnifiedInbox: "yes",
      rememberLastActiveAccount: false,
      focusedMailboxId: "INBOX",
      focusedAccountIdOfMailbox: "b",
      accountOrder: ["b", "a"],
      pendingLocalAccountDeletes: ["x", "", 7],
      notifications: { instantSyncAndroid: "true" },
      themeMode: "dark",
    };
    await prehydrateBootstrapSettings();
    const state = useInboxStore.getState();
    expect(state).toMatchObject({
      defaultAccountId: "b",
      defaultToUnifiedInbox: false,
      rememberLastActiveAccount: false,
      focusedMailboxId: "INBOX",
      focusedAccountIdOfMailbox: "b",
      accountOrder: ["b", "a"],
      instantSyncAndroid: false,
      // Not a selection setting: left to the settings persistence.
      themeMode: initialState.themeMode,
    });
    expect([...state.pendingLocalAccountDeletes]).toEqual(["x"]);
  });

  it("keeps the focused mailbox out when told to, and the defaults when loading fails", async () => {
    stored = { focusedMailboxId: "INBOX", focusedAccountIdOfMailbox: "b" };
    await prehydrateBootstrapSettings({ restoreFocusedMailbox: false });
    expect(useInboxStore.getState().focusedMailboxId).toBeNull();

    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    registerSettingsService({
      loadSettings: () => Promise.reject(new Error("disk")),
      saveSettings: async () => undefined,
    });
    await prehydrateBootstrapSettings();
    expect(warn).toHaveBeenCalledWith("[bootstrap] settings pre-hydrate failed:", expect.any(Error));
    expect(useInboxStore.getState().focusedMailboxId).toBeNull();
  });
});

describe("suppression markers", () => {
  it("clearing an id changes the store at once and the stored lists after", async () => {
    stored = { deviceOnlyDeletedAccountIds: ["a", "b"], pendingLocalAccountDeletes: ["a"], other: 1 };
    await prehydrateBootstrapSettings();
    expect(isBootstrapSuppressedAccountId("a")).toBe(true);
    const before = useInboxStore.getState().deviceOnlyDeletedAccountIds;

    expect(clearLocalAccountSuppressionMarkers("a")).toBe(true);
    const after = useInboxStore.getState().deviceOnlyDeletedAccountIds;
    expect(after).not.toBe(before);
    expect(isBootstrapSuppressedAccountId("a")).toBe(false);
    await vi.waitFor(() => expect(stored.pendingLocalAccountDeletes).toEqual([]));
    expect(stored).toMatchObject({ deviceOnlyDeletedAccountIds: ["b"], other: 1 });

    expect(clearLocalAccountSuppressionMarkers("zz")).toBe(false);
  });
});

describe("applyBootstrapEntriesToStore", () => {
  const ids = () =>
    store().accounts.map(
      ({ account, adapter, locked }) =>
        `${account.id}${locked ? " locked" : ""}${adapter ? " with adapter" : ""}`,
    );

  it("adds each kind its own way, the default active, and skips accounts being deleted", async () => {
    useInboxStore.setState({ pendingLocalAccountDeletes: new Set(["gone"]) });
    const backfilled: string[] = [];
    const main = readyEntry("main");
    applyBootstrapEntriesToStore(
      [lockedEntry("locked"), readyEntry("cal", "dav", null), main, readyEntry("other"), readyEntry("gone")],
      { defaultEntry: main, enqueueBackfillForAccount: async (account) => void backfilled.push(account.id) },
    );
    await vi.waitFor(() => expect(ids()).toHaveLength(4));
    expect(ids()).toEqual(["locked locked", "cal", "main with adapter", "other with adapter"]);
    expect(store().account?.id).toBe("main");
    expect(adapters).toEqual(["main", "other"]);
    await vi.waitFor(() => expect(backfilled).toEqual(["main"]));
  });

  it("makes a locked default the active account and reports failed additions", async () => {
    const locked = lockedEntry("b");
    const failures: string[] = [];
    const addAccount = vi.spyOn(store(), "addAccount").mockRejectedValue(new Error("row write failed"));
    useInboxStore.setState({ addAccount });
    applyBootstrapEntriesToStore([readyEntry("a"), locked], {
      defaultEntry: locked,
      onAddAccountError: (entry, error) => failures.push(`${entry.account.id}: ${(error as Error).message}`),
    });
    expect(store().account?.id).toBe("b");
    await vi.waitFor(() => expect(failures).toEqual(["a: row write failed"]));
  });
});

describe("runBootstrapFirstSync", () => {
  const run = (options: Partial<Parameters<typeof runBootstrapFirstSync>[0]> = {}) =>
    runBootstrapFirstSync({ hydratePromise: Promise.resolve(), isCancelled: () => false, ...options });

  it("marks the first sync completed even when it throws", async () => {
    signedIn("signed-in");
    store().setBootstrapComplete(true);
    const errors: unknown[] = [];
    const afterSignedIn = vi.fn();
    await run({
      runFirstSync: () => Promise.reject(new Error("vault down")),
      onFirstSyncError: (error) => errors.push(error),
      afterSignedIn,
    });
    expect(errors).toHaveLength(1);
    expect(useInboxStore.getState().firstSyncCompleted).toBe(true);
    expect(afterSignedIn).toHaveBeenCalledOnce();
  });

  it.each([
    ["signed out", "signed-out" as const, true, false],
    ["before the store's bootstrap completed", "signed-in" as const, false, false],
    ["when cancelled", "signed-in" as const, true, true],
  ])("does nothing %s", async (_name, state, complete, cancelled) => {
    signedIn(state);
    store().setBootstrapComplete(complete);
    const runFirstSync = vi.fn(async () => undefined);
    await run({ runFirstSync, isCancelled: () => cancelled });
    expect(runFirstSync).not.toHaveBeenCalled();
    expect(useInboxStore.getState().firstSyncCompleted).toBe(false);
  });

  it("goes on after a failed sign-in check and waits for the after-sync step", async () => {
    signedIn("signed-in");
    store().setBootstrapComplete(true);
    const order: string[] = [];
    await run({
      hydratePromise: Promise.reject(new Error("offline")),
      onHydrateError: () => order.push("hydrate error"),
      runFirstSync: async () => void order.push("first sync"),
      afterFirstSync: async () => void order.push("after first sync"),
      afterSignedIn: () =>
        void order.push(`after sign-in, completed ${useInboxStore.getState().firstSyncCompleted}`),
    });
    expect(order).toEqual([
      "hydrate error",
      "first sync",
      "after first sync",
      "after sign-in, completed true",
    ]);
  });
});
