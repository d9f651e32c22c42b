import { ManualClock } from "@corvanta/core/testing/manualClock";
import { afterEach, describe, expect, it, vi } from "vitest";

import { ACTIVITY_IDLE_RESUME_MS, ActivityBus } from "./activityBus";
import type { AppState } from "./appState";
import { ShutdownBarrier } from "./shutdownBarrier";
import { startActivityBus } from "./startActivityBus";
import { RefreshGate } from "./refreshGate";

afterEach(() => vi.restoreAllMocks());

describe("ActivityBus", () => {
  it("is active after input, idle 2.5 s later, and background until brought back", () => {
    const clock = new ManualClock();
    const bus = new ActivityBus(undefined, clock);
    const states: string[] = [];
    const release = bus.subscribeState((state) => states.push(state));
    bus.notify();
    bus.notify();
    clock.advance(2_499);
    bus.setBackground(false);
    clock.advance(1);
    bus.setBackground(true);
    bus.notify();
    bus.setBackground(true);
    bus.setBackground(false);
    expect(states).toEqual(["idle", "active", "idle", "background", "active", "background", "idle"]);
    release();
    bus.dispose();
    expect(clock.pendingTimers).toBe(0);
  });

  it("a throwing listener does not keep the others from hearing", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const bus = new ActivityBus(undefined, new ManualClock());
    const heard = vi.fn();
    bus.subscribe(() => {
      throw new Error("boom");
    });
    bus.subscribe(heard);
    bus.notify();
    expect(heard).toHaveBeenCalledOnce();
    expect(warn).toHaveBeenCalledWith("[ActivityBus] listener threw:", expect.any(Error));
    bus.dispose();
  });
});

describe("startActivityBus", () => {
  function started() {
    const clock = new ManualClock();
    const target = new EventTarget();
    let appState: ((state: AppState) => void) | null = null;
    const concurrency: number[] = [];
    const activity = startActivityBus((value) => concurrency.push(value), {
      clock,
      inputTarget: target,
      appState: {
        subscribe: (listener) => {
          appState = listener;
          return () => (appState = null);
        },
      },
    });
    const setAppState = (state: AppState) => appState?.(state);
    return { clock, target, concurrency, activity, setAppState };
  }

  it("pauses in the tick of a pointer start and resumes 500 ms after the last one", () => {
    const { clock, target, concurrency, activity } = started();
    target.dispatchEvent(new Event("pointerdown"));
    expect(concurrency).toEqual([0]);
    clock.advance(300);
    target.dispatchEvent(new Event("touchstart"));
    clock.advance(499);
    expect(concurrency).toEqual([0]);
    clock.advance(1);
    expect(concurrency).toEqual([0, 3]);
    activity.stop();
    target.dispatchEvent(new Event("pointerdown"));
    expect(concurrency).toEqual([0, 3]);
    expect(clock.pendingTimers).toBe(0);
  });

  it.each(["pointerdown", "touchstart", "keydown", "wheel"])(
    "a %s makes the user active and pauses fetching",
    (input) => {
      const { clock, target, concurrency, activity } = started();
      target.dispatchEvent(new Event(input));
      expect(concurrency).toEqual([0]);
      expect(activity.bus.getState()).toBe("active");
      clock.advance(500);
      expect(concurrency).toEqual([0, 3]);
      clock.advance(ACTIVITY_IDLE_RESUME_MS);
      expect(activity.bus.getState()).toBe("idle");
      activity.stop();
    },
  );

  it("pauses in the background and resumes only after input and quiet once active", () => {
    const { clock, target, concurrency, activity, setAppState } = started();
    target.dispatchEvent(new Event("pointerdown"));
    setAppState("background");
    clock.advance(1_000);
    expect(concurrency).toEqual([0, 0]);
    expect(activity.bus.getState()).toBe("background");
    setAppState("active");
    clock.advance(1_000);
    expect(concurrency).toEqual([0, 0]);
    target.dispatchEvent(new Event("pointerdown"));
    clock.advance(500);
    expect(concurrency).toEqual([0, 0, 3]);
    activity.stop();
  });
});

describe("ShutdownBarrier", () => {
  function recordedConsole(): string[] {
    const lines: string[] = [];
    const record = (...parts: unknown[]) => void lines.push(parts.map(String).join(" "));
    vi.spyOn(console, "info").mockImplementation(record);
    vi.spyOn(console, "warn").mockImplementation(record);
    return lines;
  }

  it("a drain that never settles holds the shutdown for at most the time-out", async () => {
    vi.useFakeTimers();
    try {
      const lines = recordedConsole();
      const barrier = new ShutdownBarrier();
      const ran: string[] = [];
      barrier.addDrain(() => void ran.push("flush"), "vault-flush");
      barrier.addDrain(() => new Promise(() => undefined), "engine-stop");
      barrier.addDrain(() => void ran.push("close"), "db-close");
      let resolved = false;
      const done = barrier.shutdown(2_000).then(() => (resolved = true));
      expect(barrier.signal.aborted).toBe(true);
      expect(barrier.isShuttingDown).toBe(true);
      expect(barrier.shutdown(2_000)).toBe(barrier.shutdown());
      await vi.advanceTimersByTimeAsync(1_999);
      expect(resolved).toBe(false);
      await vi.advanceTimersByTimeAsync(1);
      await done;
      expect(ran).toEqual(["flush"]);
      expect(lines).toEqual([
        '[shutdown] drain 1/3 "vault-flush" start',
        '[shutdown] drain 1/3 "vault-flush" done',
        '[shutdown] drain 2/3 "engine-stop" start',
      ]);
    } finally {
      vi.useRealTimers();
    }
  });

  it("runs the drains in order past a failing one and names unlabelled drains", async () => {
    const lines = recordedConsole();
    const barrier = new ShutdownBarrier();
    barrier.addDrain(() => Promise.reject(new Error("flush refused")), "vault-flush");
    barrier.addDrain(() => undefined);
    await barrier.shutdown();
    expect(lines).toEqual([
      '[shutdown] drain 1/2 "vault-flush" start',
      '[shutdownBarrier] drain "vault-flush" failed: Error: flush refused',
      '[shutdown] drain 2/2 "drain#1" start',
      '[shutdown] drain 2/2 "drain#1" done',
    ]);
  });
});

describe("claimRefresh", () => {
  it("lets one probe per account through every 30 s", () => {
    vi.spyOn(console, "info").mockImplementation(() => undefined);
    const clock = new ManualClock();
    const gate = new RefreshGate(clock);
    expect(gate.claim("a", "jmap-sse-401")).toBe(true);
    expect(gate.claim("b", "delegation")).toBe(true);
    clock.advance(29_999);
    expect(gate.claim("a", "delegation")).toBe(false);
    expect(console.info).toHaveBeenLastCalledWith(
      "[adapterRefreshGate] cooldown active accountId=a source=delegation ageMs=29999 — skipping probe",
    );
    clock.advance(1);
    expect(gate.claim("a", "delegation")).toBe(true);
  });
});
