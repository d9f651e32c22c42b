import type { SyncEngine } from "@corvanta/core/sync/syncEngine";
import { type SyncState, SyncStatusBus } from "@corvanta/core/sync/syncStatus";
import { beforeEach, describe, expect, it, vi } from "vitest";

import { registerInboxNeighbours, type VaultRecoveryOutcome } from "../stores/inbox/inboxNeighbours";
import { inboxStoreInitialState, useInboxStore } from "../stores/inboxStore";
import { storedAccount } from "../testing/bootstrapFixtures";
import { registerSyncEngine } from "./syncEngineRegistry";
import { wireSyncStatusToStore } from "./syncStatusBridge";

// The engine forwards its status bus to subscribers; the bus itself is the real one.
const bus = new SyncStatusBus();
let recoveries: string[];
let outcome: VaultRecoveryOutcome;

const store = () => useInboxStore.getState();
const flagOf = (accountId: string) =>
  store().accounts.find((e) => e.account.id === accountId)?.needsReconnect === true;
const report = (accountId: string, state: SyncState) => bus.patch(accountId, { state });
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(() => {
  useInboxStore.setState(inboxStoreInitialState, true);
  useInboxStore.setState({
    accounts: ["a", "b"].map((id) => ({
      account: storedAccount(id),
      adapter: null,
      syncSkipUntil: null,
      capabilities: { mail: true, calendar: false, contacts: false },
    })),
  });
  recoveries = [];
  outcome = "failed";
  registerInboxNeighbours({
    attemptVaultRecovery: async (accountId) => {
      recoveries.push(accountId);
      return outcome;
    },
    inReconnectCooldown: () => false,
  });
});

describe("the sync status bridge", () => {
  it("connects only once an engine exists, and only once", () => {
    expect(wireSyncStatusToStore()).toBe(false);
    registerSyncEngine({ subscribe: (listener: never) => bus.subscribe(listener) } as unknown as SyncEngine);
    expect(wireSyncStatusToStore()).toBe(true);
    expect(wireSyncStatusToStore()).toBe(true);
    report("a", "syncing");
    expect(store().syncStatusByAccount.get("a")?.state).toBe("syncing");
  });

  it("starts one recovery when an account enters auth_required, however many snapshots follow", async () => {
    report("a", "auth_required");
    for (let i = 0; i < 5; i++) report("b", i % 2 ? "syncing" : "idle");
    await settle();
    expect(recoveries).toEqual(["a"]);
    expect(flagOf("a")).toBe(true);
    // Leaving and entering again is a new episode.
    report("a", "idle");
    report("a", "auth_required");
    await settle();
    expect(recoveries).toEqual(["a", "a"]);
  });

  it.each<[string, VaultRecoveryOutcome, SyncState[], boolean]>([
    ["a recovered account never shows the prompt", "recovered", ["auth_required", "syncing"], false],
    ["a network drop keeps a real prompt", "failed", ["auth_required", "offline", "error", "syncing"], true],
    ["idle clears the prompt", "failed", ["auth_required", "offline", "idle"], false],
    ["bootstrapping clears the prompt", "failed", ["auth_required", "bootstrapping"], false],
  ])("%s", async (_name, answer, states, flagged) => {
    report("b", "idle");
    outcome = answer;
    for (const state of states) {
      report("b", state);
      await settle();
    }
    expect(flagOf("b")).toBe(flagged);
  });

  it("leaves the prompt alone inside the reconnect cooldown", async () => {
    const breadcrumbs: string[] = [];
    registerInboxNeighbours({
      inReconnectCooldown: (accountId) => accountId === "a",
      breadcrumb: (_category, message) => void breadcrumbs.push(message),
    });
    report("a", "idle");
    report("a", "auth_required");
    await settle();
    expect(flagOf("a")).toBe(false);
    expect(breadcrumbs).toEqual(["reconnect-cooldown suppressed flipper"]);
  });

  it("without a vault, recovery fails at once and the prompt shows", async () => {
    registerInboxNeighbours({ attemptVaultRecovery: undefined });
    report("a", "idle");
    report("a", "auth_required");
    await settle();
    expect(flagOf("a")).toBe(true);
  });

  it("a throwing store update is logged and the other accounts still get theirs", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const setCachedSyncStatus = store().setCachedSyncStatus;
    useInboxStore.setState({
      setCachedSyncStatus: (accountId, status) => {
        if (accountId === "a") throw new Error("store broke");
        setCachedSyncStatus(accountId, status);
      },
    });
    report("b", "syncing");
    expect(warn).toHaveBeenCalledWith("[syncStatusBridge] sync status subscriber threw:", expect.any(Error));
    expect(store().syncStatusByAccount.get("b")?.state).toBe("syncing");
    warn.mockRestore();
  });
});
