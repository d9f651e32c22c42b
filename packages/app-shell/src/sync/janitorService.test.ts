import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { resetLogSink, setLogSink } from "@corvanta/core/observability/logger";
import { ManualClock } from "@corvanta/core/testing/manualClock";
import { registerDatabase, resetDatabase } from "@corvanta/database/databaseSlot";
import { openTestMailStore } from "@corvanta/database/testing/mailStoreFixtures";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import { useInboxStore } from "../stores/inboxStore";
import { initWebBlobStore } from "./blobStoreRegistry";
import { startJanitor, stopJanitor, waitBetweenBatches } from "./janitorService";
import {
  getJanitorEmailRetentionCutoffMs,
  getJanitorSizeCapBytes,
  getSearchBackfillRetentionDays,
} from "./retentionBridges";

let host: HostHarness;
const initialSettings = useInboxStore.getState();

beforeAll(() => {
  host = new HostHarness();
});
afterAll(() => host.close());
afterEach(() => {
  stopJanitor();
  resetDatabase();
  resetLogSink();
  useInboxStore.setState(initialSettings, true);
});

describe("the retention bridges", () => {
  const DAY = 86_400_000;
  it.each([
    { settings: {}, searchDays: 90, cutoffDays: 90, capBytes: 2048 * 1_048_576 },
    {
      settings: { offlineRetentionPreset: "all" as const },
      searchDays: null,
      cutoffDays: null,
      capBytes: 2048 * 1_048_576,
    },
    {
      settings: { offlineRetentionPreset: "off" as const, maxStorageMb: null },
      searchDays: 30,
      cutoffDays: 30,
      capBytes: Number.MAX_SAFE_INTEGER,
    },
    {
      settings: { offlineModeEnabled: false, maxStorageMb: 1 },
      searchDays: null,
      cutoffDays: null,
      capBytes: 1_048_576,
    },
    {
      settings: { offlineRetentionByAccountId: { a1: "1y" as const } },
      searchDays: 90,
      cutoffDays: 365,
      capBytes: 2048 * 1_048_576,
    },
  ])("read the user's settings: %o", ({ settings, searchDays, cutoffDays, capBytes }) => {
    vi.useFakeTimers({ now: 1_000 * DAY });
    useInboxStore.setState(settings);
    expect(getSearchBackfillRetentionDays()).toBe(searchDays);
    expect(getJanitorEmailRetentionCutoffMs("a1")).toBe(
      cutoffDays === null ? null : (1_000 - cutoffDays) * DAY,
    );
    expect(getJanitorSizeCapBytes()).toBe(capBytes);
    vi.useRealTimers();
  });
});

describe("the janitor's schedule", () => {
  async function registeredStore() {
    const store = await openTestMailStore(host);
    registerDatabase(store.db);
    initWebBlobStore();
    return store;
  }

  it("sweeps 30 s after start and then every 30 minutes, skipped while the user works or an account bootstraps", async () => {
    const clock = new ManualClock();
    let activity = "active";
    let states = ["idle"];
    const store = await registeredStore();
    const sweeps = store.statementsFrom("SELECT id FROM blobs WHERE ref_count = 0 AND last_accessed_at");
    startJanitor({ activity: () => activity, accountStates: () => states, clock });
    startJanitor({ clock });

    // The gates are checked before the sweep's first statement, so a skipped sweep shows at once.
    clock.advance(30_000);
    expect(sweeps()).toHaveLength(0);
    activity = "background";
    states = ["bootstrapping", "idle"];
    clock.advance(1_800_000);
    expect(sweeps()).toHaveLength(0);
    states = ["idle"];
    clock.advance(1_800_000);
    await vi.waitFor(() => expect(sweeps()).toHaveLength(1));
    stopJanitor();
    expect(clock.pendingTimers).toBe(0);
  });

  it("logs a failed sweep and tries again at the next interval", async () => {
    const logged: string[] = [];
    setLogSink((_level, _namespace, message) => logged.push(message));
    const clock = new ManualClock();
    const store = await registeredStore();
    await store.db.close();
    startJanitor({ clock });
    clock.advance(30_000);
    await vi.waitFor(() => expect(logged).toContain("[janitor] sweep failed:"));
    expect(clock.pendingTimers).toBe(1);
  });

  it("holds a clean-up between two batches while the gates are shut, and lets it go once they open or it is stopped", async () => {
    const clock = new ManualClock();
    let open = false;
    let stopped = false;
    let resumed = 0;
    const waitOnce = () =>
      void waitBetweenBatches(
        0,
        () => open,
        () => stopped,
        clock,
      ).then(() => resumed++);

    waitOnce();
    await vi.waitFor(() => expect(clock.pendingTimers).toBe(1));
    clock.advance(5_000);
    await vi.waitFor(() => expect(clock.pendingTimers).toBe(1));
    expect(resumed).toBe(0);
    open = true;
    clock.advance(1_000);
    await vi.waitFor(() => expect(resumed).toBe(1));

    open = false;
    waitOnce();
    await vi.waitFor(() => expect(clock.pendingTimers).toBe(1));
    stopped = true;
    clock.advance(1_000);
    await vi.waitFor(() => expect(resumed).toBe(2));
    expect(clock.pendingTimers).toBe(0);
  });
});
