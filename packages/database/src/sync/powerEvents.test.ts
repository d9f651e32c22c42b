import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";

import { ScriptedPowerEvents } from "@corvanta/core/testing/scriptedPowerEvents";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import { openSyncTestBed, type SyncTestBed } from "../testing/syncTestBed";

let host: HostHarness;
let bed: SyncTestBed;

beforeAll(() => {
  host = new HostHarness();
});
afterAll(() => host.close());
afterEach(() => bed.close());

describe("power events", () => {
  it("suspends every adapter and, 10 s after waking, resumes and pulls only eligible accounts", async () => {
    const events = new ScriptedPowerEvents();
    bed = await openSyncTestBed(host, {
      accounts: ["locked", "reconnect"],
      deps: () => ({
        powerEvents: events,
        listAccountIds: () => ["a1", "locked", "reconnect"],
        getAccountState: (accountId) => ({
          needsReconnect: accountId === "reconnect",
          locked: accountId === "locked",
          hasAdapter: true,
        }),
      }),
    });
    bed.engine.start();
    bed.engine.start();
    expect(events.listenerCount).toBe(4);
    const calls = (operation: "onSuspend" | "onResume" | "getChanges") =>
      ["a1", "locked", "reconnect"].map((id) => bed.adapterOf(id).callsOf(operation).length);

    events.fire("suspend", {});
    await expect.poll(() => calls("onSuspend")).toEqual([1, 1, 1]);
    events.fire("resume", { offlineMs: 30_000 });
    bed.clock.advance(9_999);
    expect(calls("onResume")).toEqual([0, 0, 0]);
    bed.clock.advance(1);
    await expect.poll(() => calls("getChanges")).toEqual([1, 0, 0]);
    expect(calls("onResume")).toEqual([1, 0, 0]);

    bed.engine.stop();
    expect(events.listenerCount).toBe(0);
  });
});
