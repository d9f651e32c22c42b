import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { createLogger, resetLogSink, setLogLevels, setLogSink } from "../observability/logger";
import { ManualClock } from "../testing/manualClock";
import { ScriptedPowerEvents } from "../testing/scriptedPowerEvents";
import { LifecycleCoordinator } from "./lifecycleCoordinator";

let logged: string[];
beforeEach(() => {
  logged = [];
  setLogSink((_, __, message) => logged.push(message));
  setLogLevels({ "test.lifecycle": "debug" });
});
afterEach(() => {
  resetLogSink();
  setLogLevels({});
});

function setUp(overrides: { onSuspend?: () => Promise<void> } = {}) {
  const events = new ScriptedPowerEvents();
  const clock = new ManualClock();
  const calls: string[] = [];
  const coordinator = new LifecycleCoordinator(
    events,
    {
      onSuspend: overrides.onSuspend ?? (() => Promise.resolve(void calls.push("suspend"))),
      onResume: () => Promise.resolve(void calls.push("resume")),
    },
    clock,
    createLogger("test.lifecycle"),
  );
  return { events, clock, calls, coordinator };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("LifecycleCoordinator", () => {
  it("resumes 10 s after a wake-up", async () => {
    const { events, clock, calls, coordinator } = setUp();
    events.fire("suspend", {});
    events.fire("resume", { offlineMs: 60_000 });
    await settle();
    clock.advance(9_999);
    expect(calls).toEqual(["suspend"]);
    clock.advance(1);
    await settle();
    expect(calls).toEqual(["suspend", "resume"]);
    expect(logged).toEqual(["[SyncEngine] suspending", "[SyncEngine] resume scheduled"]);
    coordinator.dispose();
  });

  it("runs no resume pass when the device sleeps again within 10 s", async () => {
    const { events, clock, calls, coordinator } = setUp();
    events.fire("suspend", {});
    events.fire("resume", { offlineMs: 1 });
    clock.advance(5_000);
    events.fire("offline", {});
    clock.advance(60_000);
    await settle();
    expect(calls).toEqual(["suspend"]);
    expect(logged).toContain("[SyncEngine] resume cancelled due to re-suspend");
    coordinator.dispose();
  });

  it.each([
    ["online while awake schedules a resume", "online", ["resume"]],
    ["resume while awake is ignored", "resume", []],
  ] as const)("%s", async (_, kind, expected) => {
    const { events, clock, calls, coordinator } = setUp();
    events.fire(kind, { offlineMs: 0 });
    events.fire(kind, { offlineMs: 0 });
    clock.advance(10_000);
    await settle();
    expect(calls).toEqual(expected);
    coordinator.dispose();
  });

  it("clears the suspended mark when the suspend callback fails", async () => {
    const { events, clock, calls, coordinator } = setUp({ onSuspend: () => Promise.reject(new Error("x")) });
    events.fire("suspend", {});
    await settle();
    expect(logged).toContain("[SyncEngine] onSuspend error");
    events.fire("resume", { offlineMs: 0 });
    clock.advance(10_000);
    expect(calls).toEqual([]);
    coordinator.dispose();
  });

  it("lets go of its listeners and its timer when disposed", () => {
    const { events, clock, coordinator } = setUp();
    events.fire("online", {});
    coordinator.dispose();
    expect(events.listenerCount).toBe(0);
    expect(clock.pendingTimers).toBe(0);
  });
});
