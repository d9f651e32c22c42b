import { afterEach, describe, expect, it } from "vitest";

import { resetLogSink, setLogSink } from "../observability/logger";
import { defined } from "../testing/defined";
import { type SyncStatusMap, SyncStatusBus } from "./syncStatus";

afterEach(() => resetLogSink());

describe("SyncStatusBus", () => {
  it("patches onto the idle default and merges later patches", () => {
    const bus = new SyncStatusBus();
    expect(bus.get("a")).toBeNull();
    bus.patch("a", { state: "syncing" });
    expect(bus.get("a")).toEqual({
      state: "syncing",
      pendingEnvelopes: 0,
      pendingBodies: 0,
      pendingImages: 0,
      lastSyncedAt: null,
      lastError: null,
    });
    bus.patch("a", { state: "error", lastError: "boom" });
    expect(bus.get("a")).toMatchObject({ state: "error", lastError: "boom", pendingBodies: 0 });
  });

  it("gives each listener its own copy and keeps going past one that throws", () => {
    const bus = new SyncStatusBus();
    const logged: string[] = [];
    setLogSink((_, __, message) => logged.push(message));
    const seen: SyncStatusMap[] = [];
    bus.subscribe((statuses) => {
      defined(statuses.get("a")).state = "error";
      throw new Error("listener bug");
    });
    const unsubscribe = bus.subscribe((statuses) => seen.push(statuses));
    bus.patch("a", { state: "syncing" });
    expect(seen[0]?.get("a")?.state).toBe("syncing");
    expect(bus.get("a")?.state).toBe("syncing");
    expect(logged).toEqual(["[SyncStatusBus] listener threw:"]);
    unsubscribe();
    bus.set("a", { ...defined(bus.get("a")), state: "idle" });
    expect(seen).toHaveLength(1);
  });
});
