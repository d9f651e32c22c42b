import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";

import { AbortError } from "@corvanta/core/adapters/abort";
import { AdapterError } from "@corvanta/core/adapters/adapterError";
import { defined } from "@corvanta/core/testing/defined";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import { openSyncTestBed, type SyncTestBed } from "../testing/syncTestBed";

let host: HostHarness;
let bed: SyncTestBed;

beforeAll(() => {
  host = new HostHarness();
});
afterAll(() => host.close());
beforeEach(async () => {
  bed = await openSyncTestBed(host);
});
afterEach(() => bed.close());

const getChangesCalls = () => bed.adapter.callsOf("getChanges").length;

describe("pull admission", () => {
  it("runs ten requests made during a pull as one more pull, after the first ends", async () => {
    let release!: () => void;
    bed.adapter.script("getChanges", { until: new Promise<void>((resolve) => (release = resolve)) });
    const first = bed.engine.pullChanges("a1");
    await expect.poll(getChangesCalls).toBe(1);
    const more = Array.from({ length: 10 }, () => bed.engine.pullChanges("a1"));
    release();
    await Promise.all([first, ...more]);
    expect(getChangesCalls()).toBe(1);
    bed.clock.advance(0);
    await expect.poll(getChangesCalls).toBe(2);
    await expect.poll(() => bed.engine.getStatus("a1")?.state).toBe("idle");
  });

  it("delays the seventh start of a minute to 60 001 ms after the first", async () => {
    const startedAt: number[] = [];
    const first = () => defined(startedAt[0]);
    bed.adapter.scriptAlways("getChanges", {
      run: () => {
        startedAt.push(bed.clock.now());
        return { added: [], updated: [], removedIds: [], newState: { cursor: "c", lastSyncedAt: null } };
      },
    });
    for (let i = 0; i < 6; i++) {
      await bed.engine.pullChanges("a1");
      bed.clock.advance(1_000);
    }
    await bed.engine.pullChanges("a1");
    expect(startedAt).toHaveLength(6);
    bed.clock.advance(first() + 60_000 - bed.clock.now());
    expect(startedAt).toHaveLength(6);
    bed.clock.advance(1);
    await expect.poll(() => startedAt.length).toBe(7);
    expect(defined(startedAt[6]) - first()).toBe(60_001);
  });

  it("opens the circuit after five auth failures until the breaker is reset", async () => {
    bed.adapter.scriptAlways("getChanges", { error: new AdapterError("auth", "password rejected") });
    for (let i = 0; i < 5; i++) await bed.engine.pullChanges("a1");
    expect(bed.engine.isCircuitOpen("a1")).toBe(true);
    await bed.engine.pullChanges("a1");
    expect(getChangesCalls()).toBe(5);
    expect(bed.engine.getStatus("a1")).toMatchObject({
      state: "auth_required",
      lastError: "password rejected",
    });

    bed.engine.clearAuthRequired("a1");
    expect(bed.engine.getStatus("a1")).toMatchObject({ state: "idle", lastError: null });
    bed.engine.resetAuthFailureBreaker("a1");
    bed.adapter.scriptAlways("getChanges", null);
    await bed.engine.pullChanges("a1");
    expect(getChangesCalls()).toBe(6);
    expect(bed.engine.isCircuitOpen("a1")).toBe(false);
  });

  it.each([
    ["a hint of 10 days parks for 4 hours", 864_000_000, 14_400_000],
    ["a hint of 1 minute parks for 1 minute", 60_000, 60_000],
    ["no hint parks nothing", undefined, 0],
  ])("quota: %s", async (_, retryAfterMs, parkedMs) => {
    bed.adapter.script("getChanges", {
      error: new AdapterError("quota", "rate limited", retryAfterMs === undefined ? {} : { retryAfterMs }),
    });
    await bed.engine.pullChanges("a1");
    expect(bed.engine.getStatus("a1")?.state).toBe("error");
    if (parkedMs > 0) {
      bed.clock.advance(parkedMs - 1);
      await bed.engine.pullChanges("a1");
      expect(getChangesCalls()).toBe(1);
      bed.clock.advance(1);
    }
    await bed.engine.pullChanges("a1");
    expect(getChangesCalls()).toBe(2);
  });

  it("skips an account that is locked, needs a reconnect or has no adapter", async () => {
    bed.close();
    const states = [
      { needsReconnect: true, locked: false, hasAdapter: true },
      { needsReconnect: false, locked: true, hasAdapter: true },
      { needsReconnect: false, locked: false, hasAdapter: false },
    ];
    let state = defined(states[0]);
    bed = await openSyncTestBed(host, { deps: () => ({ getAccountState: () => Promise.resolve(state) }) });
    for (state of states) await bed.engine.pullChanges("a1");
    expect(getChangesCalls()).toBe(0);
  });
});

describe("pull failures", () => {
  it.each([
    ["offline", new AdapterError("offline", "no network"), "offline", "no network"],
    [
      "a server error",
      new AdapterError("transient", "503 Service Unavailable"),
      "error",
      "503 Service Unavailable",
    ],
    ["an auth-shaped plain error", new Error("HTTP 403 Forbidden"), "auth_required", "HTTP 403 Forbidden"],
    ["a fetch failure", new TypeError("Failed to fetch"), "offline", "Failed to fetch"],
  ])("%s", async (_, error, state, lastError) => {
    bed.adapter.script("getChanges", { error });
    await expect(bed.engine.pullChanges("a1")).resolves.toBeUndefined();
    expect(bed.engine.getStatus("a1")).toMatchObject({ state, lastError });
    expect(bed.synced).toEqual([]);
  });

  it("an aborted pull goes back to idle with the previous sync time", async () => {
    await bed.engine.pullChanges("a1");
    const before = bed.engine.getStatus("a1")?.lastSyncedAt;
    bed.clock.advance(1_000);
    bed.adapter.script("getChanges", { error: new AbortError() });
    await bed.engine.pullChanges("a1");
    expect(bed.engine.getStatus("a1")).toMatchObject({ state: "idle", lastSyncedAt: before });
  });

  it("warns about a hung cycle without changing its status", async () => {
    let release!: () => void;
    bed.adapter.script("getChanges", { until: new Promise<void>((resolve) => (release = resolve)) });
    const pull = bed.engine.pullChanges("a1");
    await expect.poll(getChangesCalls).toBe(1);
    bed.clock.advance(120_000);
    expect(bed.logged("sync cycle exceeded watchdog — likely hung")[0]?.data).toEqual({
      accountId: "a1",
      phase: "pullChanges",
      elapsedMs: 120_000,
    });
    expect(bed.engine.getStatus("a1")?.state).toBe("syncing");
    release();
    await pull;
    expect(bed.clock.pendingTimers).toBe(0);
  });

  it("a throwing listener never fails a pull", async () => {
    bed.close();
    bed = await openSyncTestBed(host, {
      deps: () => ({
        onAccountSynced: () => {
          throw new Error("listener bug");
        },
        onNewEmails: () => Promise.reject(new Error("notifier bug")),
      }),
    });
    await bed.engine.pullChanges("a1");
    bed.adapter.server.put(bed.adapter.server.newEmail({ id: "n", mailboxIds: ["inbox"] }));
    await bed.engine.pullChanges("a1");
    expect(bed.engine.getStatus("a1")?.state).toBe("idle");
    expect(await bed.db.emails.get("a1", "n")).not.toBeNull();
  });
});

describe("after stop", () => {
  it("starts no pull, bootstrap or timer, not even a follow-up armed before", async () => {
    let release!: () => void;
    bed.adapter.script("getChanges", { until: new Promise<void>((resolve) => (release = resolve)) });
    const pull = bed.engine.pullChanges("a1");
    await expect.poll(getChangesCalls).toBe(1);
    void bed.engine.pullChanges("a1");
    bed.engine.stop();
    release();
    await pull;
    bed.clock.advance(600_000);
    await bed.engine.pullChanges("a1");
    await bed.engine.bootstrapFirstPage("a1");
    await bed.engine.bootstrapOrPull("a1");
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(getChangesCalls()).toBe(1);
    expect(bed.adapter.callsOf("listMessages")).toHaveLength(0);
    expect(bed.adapter.callsOf("getMailboxes")).toHaveLength(0);
    expect(bed.clock.pendingTimers).toBe(0);
  });
});
