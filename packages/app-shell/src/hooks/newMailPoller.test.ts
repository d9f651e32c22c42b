import { afterEach, describe, expect, it } from "vitest";

import { AdapterError } from "@corvanta/core/adapters/adapterError";
import { ManualClock } from "@corvanta/core/testing/manualClock";

import { NewMailPoller, type NewMailPollerDeps } from "./newMailPoller";
import type { PollEntry } from "./newMailPollRules";

const pushAdapter = { subscribeToPush: () => undefined };
const pullOnlyAdapter = {};

function entry(
  id: string,
  fields: Partial<PollEntry> & { provider?: string; gmailWatch?: unknown } = {},
): PollEntry {
  const { provider = "imap", gmailWatch, ...rest } = fields;
  return {
    account: { id, provider: provider as PollEntry["account"]["provider"], gmailWatch },
    adapter: pullOnlyAdapter,
    syncSkipUntil: null,
    ...rest,
  };
}

const settle = async () => {
  for (let i = 0; i < 10; i++) await Promise.resolve();
};

let poller: NewMailPoller | null = null;
afterEach(() => poller?.dispose());

function start(entries: PollEntry[], overrides: Partial<NewMailPollerDeps> = {}) {
  const clock = new ManualClock(0);
  const pulls: { id: string; at: number }[] = [];
  const warnings: string[] = [];
  const pushDisabled = new Set<string>();
  let appState: ((state: "active" | "background" | "inactive") => void) | null = null;
  const deps: NewMailPollerDeps = {
    accounts: () => entries,
    pushDisabledAccountIds: () => pushDisabled,
    setSyncSkipUntil: (accountId, until) => {
      const found = entries.find((candidate) => candidate.account.id === accountId);
      if (found) found.syncSkipUntil = until;
    },
    shouldProactivelySync: () => true,
    engine: {
      pullChanges: async (accountId) => void pulls.push({ id: accountId, at: clock.now() }),
      isCircuitOpen: () => false,
      resetAuthFailureBreaker: () => undefined,
    },
    subscribeAppState: (listener) => {
      appState = listener;
      return () => (appState = null);
    },
    clock,
    random: () => 0.5,
    log: { warn: (message: string) => void warnings.push(message) },
    ...overrides,
  };
  poller = new NewMailPoller(deps);
  /** Moves to the instant and lets the pulls it started settle. */
  const at = async (ms: number) => {
    clock.advance(ms - clock.now());
    await settle();
  };
  return { clock, pulls, warnings, pushDisabled, at, foreground: () => appState?.("active") };
}

const pulledAt = (pulls: { id: string; at: number }[], id: string) =>
  pulls.filter((pull) => pull.id === id).map((pull) => pull.at);

describe("ticks", () => {
  it("pulls a pull-only account every tick and an armed Gmail account on every third, until its push is disabled", async () => {
    const gmail = entry("g1", { provider: "google", adapter: pushAdapter, gmailWatch: { historyId: "77" } });
    const { pulls, pushDisabled, at } = start([entry("i1"), gmail]);
    for (const ms of [5_000, 60_000, 120_000, 180_000, 240_000, 300_000, 360_000, 420_000, 480_000])
      await at(ms);
    // Tick 1 runs 5 s after arming, ticks 2 … 9 every minute after it.
    expect(pulledAt(pulls, "i1")).toEqual([
      5_000, 60_000, 120_000, 180_000, 240_000, 300_000, 360_000, 420_000, 480_000,
    ]);
    expect(pulledAt(pulls, "g1")).toEqual([120_000, 300_000, 480_000]);
    pushDisabled.add("g1");
    await at(540_000);
    expect(pulledAt(pulls, "g1")).toEqual([120_000, 300_000, 480_000, 540_000]);
  });

  it("skips a quota-limited account until its retry time, and a success clears the window", async () => {
    const account = entry("q1");
    let fail = true;
    const { pulls, warnings, at } = start([account], {
      engine: {
        pullChanges: async () => {
          pulls.push({ id: "q1", at: Date.now() });
          if (fail) throw new AdapterError("quota", "too many", { retryAfterMs: 15 * 60_000 });
        },
        isCircuitOpen: () => false,
        resetAuthFailureBreaker: () => undefined,
      },
    });
    await at(5_000);
    expect(account.syncSkipUntil).toBe(5_000 + 15 * 60_000);
    expect(warnings).toEqual([
      `[poller] account q1 (imap) quota — skipping until ${new Date(905_000).toISOString()}`,
    ]);
    fail = false;
    for (let minute = 1; minute <= 15; minute++) await at(minute * 60_000);
    expect(pulls).toHaveLength(1);
    await at(16 * 60_000);
    expect(pulls).toHaveLength(2);
    expect(account.syncSkipUntil).toBeNull();
  });

  it("abandons a tick whose pull never answers after 5 minutes and schedules the next", async () => {
    const started: number[] = [];
    const { clock, warnings, at } = start([entry("h1")], {
      engine: {
        pullChanges: () => {
          started.push(clock.now());
          return new Promise<void>(() => undefined);
        },
        isCircuitOpen: () => false,
        resetAuthFailureBreaker: () => undefined,
      },
    });
    await at(60_000);
    expect(started).toEqual([5_000, 60_000]);
    await at(360_000 - 1);
    expect(warnings).toEqual([]);
    await at(360_000);
    expect(warnings).toEqual(["[poller] tick exceeded hard timeout; releasing scheduler"]);
    await at(420_000);
    expect(started).toEqual([5_000, 60_000, 420_000]);
  });

  it("pulls nothing while proactive sync is not allowed", async () => {
    const { pulls, at } = start([entry("i1")], { shouldProactivelySync: () => false });
    await at(125_000);
    expect(pulls).toEqual([]);
  });
});

describe("foreground resync", () => {
  it("pulls all 8 restored accounts with at most 3 in flight, resetting open circuits, push and quota notwithstanding", async () => {
    const entries = Array.from({ length: 8 }, (_, i) =>
      entry(`a${i}`, {
        adapter: i % 2 ? pushAdapter : pullOnlyAdapter,
        syncSkipUntil: i === 0 ? 10 ** 12 : null,
      }),
    );
    entries.push(entry("locked", { locked: true }));
    let inFlight = 0;
    let peak = 0;
    const pulled: string[] = [];
    const reset: string[] = [];
    const { foreground } = start(entries, {
      shouldProactivelySync: () => false,
      engine: {
        pullChanges: async (accountId) => {
          inFlight += 1;
          peak = Math.max(peak, inFlight);
          await settle();
          pulled.push(accountId);
          inFlight -= 1;
        },
        isCircuitOpen: (accountId) => accountId === "a3",
        resetAuthFailureBreaker: (accountId) => void reset.push(accountId),
      },
    });
    foreground();
    for (let i = 0; i < 10; i++) await settle();
    expect(pulled.sort()).toEqual(["a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7"]);
    expect(peak).toBe(3);
    expect(reset).toEqual(["a3"]);
  });
});
