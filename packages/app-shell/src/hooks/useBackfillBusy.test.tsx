// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { BackfillScheduler } from "@corvanta/core/sync/backfill/backfillScheduler";
import type { BackfillPageResult } from "@corvanta/core/sync/backfill/backfillTask";
import { ManualClock } from "@corvanta/core/testing/manualClock";
import { ScriptedActivity } from "@corvanta/core/testing/scriptedActivity";

import { registerBackfillScheduler } from "../sync/backfillScheduler";
import { offlineCacheSummary } from "./useOfflineCacheProgress";
import { useBackfillBusy } from "./useBackfillBusy";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let scheduler: BackfillScheduler;
let clock: ManualClock;
let release: (() => void)[];

beforeEach(() => {
  vi.useFakeTimers();
  root = createRoot(document.createElement("div"));
  clock = new ManualClock();
  release = [];
  scheduler = new BackfillScheduler({
    bus: new ScriptedActivity("background"),
    clock,
    startupLockoutMs: 30_000,
    runPage: () =>
      new Promise<BackfillPageResult>((resolve) =>
        release.push(() => resolve({ done: true, nextPageToken: null, committed: 1 })),
      ),
  });
  scheduler.start();
  registerBackfillScheduler(scheduler);
});
afterEach(() => {
  act(() => root.unmount());
  scheduler.stop();
  vi.useRealTimers();
});

function mountBusy(accountId: string | null): () => boolean {
  let value = false;
  function Probe() {
    value = useBackfillBusy(accountId);
    return null;
  }
  act(() => root.render(<Probe />));
  return () => value;
}

const fill = (mailboxId: string) =>
  ({ kind: "window_fill", accountId: "a1", mailboxId, pageToken: null, cutoffAt: 0 }) as const;

async function step(clockMs: number, timerMs = 0): Promise<void> {
  await act(async () => {
    clock.advance(clockMs);
    vi.advanceTimersByTime(timerMs);
    for (let i = 0; i < 5; i++) await Promise.resolve();
  });
}

describe("useBackfillBusy", () => {
  it("never shows parked work, and shows a burst of pages as one steady spinner", async () => {
    const busy = mountBusy("a1");
    scheduler.enqueue(fill("a"));
    scheduler.enqueue(fill("b"));
    await step(0, 5_000);
    expect(busy()).toBe(false);

    await step(30_000);
    expect(busy()).toBe(true);
    release.shift()?.();
    await step(0);
    await step(0, 1_000);
    expect(busy()).toBe(true);
    await step(100);
    release.shift()?.();
    await step(0);
    await step(0, 1_199);
    expect(busy()).toBe(true);
    await step(0, 1);
    expect(busy()).toBe(false);
  });

  it("is false without an account", () => {
    expect(mountBusy(null)()).toBe(false);
  });
});

describe("the offline cache summary", () => {
  const base = { retentionMinReceivedAt: 0, anyBackfillRunning: false, anyAccountOffline: false };
  it.each([
    [
      { ...base, bodiesHydratedInScope: 1234, totalInScope: 56789 },
      "3m" as const,
      "1,234 / 56,789 message bodies cached locally (scope: last 3 months) More bodies will hydrate when you open messages or when the app is idle.",
    ],
    [
      { ...base, bodiesHydratedInScope: 5, totalInScope: 5 },
      "all" as const,
      "5 / 5 message bodies cached locally (scope: all cached mail)",
    ],
    [
      {
        ...base,
        bodiesHydratedInScope: 1,
        totalInScope: 9,
        anyBackfillRunning: true,
        anyAccountOffline: true,
      },
      "1y" as const,
      "1 / 9 message bodies cached locally (scope: last year) Background download active. Some accounts are offline.",
    ],
    [
      { ...base, bodiesHydratedInScope: 0, totalInScope: 0 },
      "off" as const,
      "0 / 0 message bodies cached locally (scope: custom)",
    ],
  ])("%j with %s", (progress, preset, line) => {
    expect(offlineCacheSummary(progress, preset, "en-US")).toBe(line);
  });
});
