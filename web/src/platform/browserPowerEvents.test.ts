// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";

import { browserPowerEvents } from "./browserPowerEvents";

function setVisibility(state: "hidden" | "visible") {
  Object.defineProperty(document, "visibilityState", { configurable: true, get: () => state });
  document.dispatchEvent(new Event("visibilitychange"));
}

afterEach(() => vi.useRealTimers());

describe("browser power events", () => {
  it("reports going offline once and coming back with the time spent offline", () => {
    vi.useFakeTimers({ now: 1_000 });
    const events = browserPowerEvents(window);
    const seen: unknown[] = [];
    for (const kind of ["offline", "online", "resume"] as const) events.on(kind, (p) => seen.push([kind, p]));
    window.dispatchEvent(new Event("offline"));
    window.dispatchEvent(new Event("offline"));
    expect(events.isOnline()).toBe(false);
    vi.setSystemTime(4_500);
    window.dispatchEvent(new Event("online"));
    window.dispatchEvent(new Event("online"));
    expect(seen).toEqual([
      ["offline", {}],
      ["online", {}],
      ["resume", { offlineMs: 3_500 }],
    ]);
    expect(events.isOnline()).toBe(true);
    expect(events.isCellular()).toBe(false);
  });

  it("turns page visibility into suspend and resume, until unsubscribed", () => {
    const events = browserPowerEvents(window);
    const seen: unknown[] = [];
    const stopSuspend = events.on("suspend", () => seen.push("suspend"));
    events.on("resume", (p) => seen.push(p));
    setVisibility("hidden");
    setVisibility("visible");
    stopSuspend();
    setVisibility("hidden");
    expect(seen).toEqual(["suspend", { offlineMs: 0 }]);
  });
});
