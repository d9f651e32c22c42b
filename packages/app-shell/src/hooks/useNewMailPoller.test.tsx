// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import type { SyncEngine } from "@corvanta/core/sync/syncEngine";

import { registerAppStateSource, type AppState } from "../startup/appState";
import { registerSyncEngine } from "../startup/syncEngineRegistry";
import { inboxStoreInitialState, useInboxStore } from "../stores/inboxStore";
import { useNewMailPoller } from "./useNewMailPoller";
import { storedAccount } from "../testing/bootstrapFixtures";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let pulls: string[];
let appState: ((state: AppState) => void) | null;

const account = (id: string): StoredAccount => storedAccount(id);

function connect(ids: string[], adapter: object = {}): void {
  useInboxStore.setState({
    accounts: ids.map((id) => ({
      account: account(id),
      adapter: adapter as never,
      syncSkipUntil: null,
      capabilities: { mail: true, calendar: false, contacts: false },
    })),
  });
}

function Shell() {
  useNewMailPoller();
  return null;
}

beforeEach(() => {
  vi.useFakeTimers();
  useInboxStore.setState(inboxStoreInitialState, true);
  pulls = [];
  appState = null;
  registerSyncEngine({
    pullChanges: async (accountId: string) => void pulls.push(accountId),
    refreshTrackedFolderIds: async () => undefined,
    isCircuitOpen: () => false,
    resetAuthFailureBreaker: () => undefined,
  } as unknown as SyncEngine);
  registerAppStateSource({
    subscribe: (listener) => {
      appState = listener;
      return () => (appState = null);
    },
  });
  root = createRoot(document.createElement("div"));
});
afterEach(() => {
  act(() => root.unmount());
  vi.useRealTimers();
});

const advance = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));

describe("useNewMailPoller", () => {
  it("keeps its timers when an adapter is replaced and re-arms when the set of accounts changes", async () => {
    connect(["a1"]);
    act(() => root.render(<Shell />));
    await advance(3_000);
    connect(["a1"], { refreshed: true });
    await advance(2_000);
    expect(pulls).toEqual(["a1"]);

    connect(["a1", "a2"]);
    await advance(4_999);
    expect(pulls).toEqual(["a1"]);
    await advance(1);
    expect(pulls).toEqual(["a1", "a1", "a2"]);
  });

  it("pulls every account when the window comes back, and nothing once unmounted", async () => {
    connect(["a1", "a2"]);
    act(() => root.render(<Shell />));
    act(() => appState?.("active"));
    await advance(0);
    expect(pulls.sort()).toEqual(["a1", "a2"]);
    act(() => root.unmount());
    root = createRoot(document.createElement("div"));
    await advance(10 * 60_000);
    expect(pulls).toHaveLength(2);
    expect(appState).toBeNull();
  });
});
