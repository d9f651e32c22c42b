import { tryGetReconciler } from "@corvanta/app-shell/startup/reconcilerRegistry";
import { registerStartupStep, type StartupStepName } from "@corvanta/app-shell/startup/startupSteps";
import { hasSyncEngine } from "@corvanta/app-shell/startup/syncEngineRegistry";
import { inboxStoreInitialState, useInboxStore } from "@corvanta/app-shell/stores/inboxStore";
import { storedAccount } from "@corvanta/app-shell/testing/bootstrapFixtures";
import { ManualClock } from "@corvanta/core/testing/manualClock";
import { getDatabase } from "@corvanta/database/databaseSlot";
import { openTestMailStore } from "@corvanta/database/testing/mailStoreFixtures";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";

import { bootstrapWeb } from "./bootstrapWeb";

let host: HostHarness;
const order: string[] = [];
const failing = new Set<StartupStepName>();

const STEPS: StartupStepName[] = [
  "deviceIdProvider",
  "mutationRunner",
  "blobStore",
  "calendarEngine",
  "inPageReminders",
  "startContactEngine",
  "initSenderAvatars",
  "initActionQueueShared",
  "initOutboxServiceShared",
  "startSnoozeWakeRunner",
  "startJanitor",
  "calendarQueryPrewarm",
  "proactiveRefreshIfStale",
];

beforeAll(() => {
  host = new HostHarness();
  useInboxStore.setState(inboxStoreInitialState, true);
  for (const name of STEPS)
    registerStartupStep(name, () => {
      const engine = hasSyncEngine() ? "engine" : "no engine";
      order.push(name === "mutationRunner" || name === "calendarEngine" ? `${name} (${engine})` : name);
      if (failing.has(name)) throw new Error(`${name} broke`);
    });
});
afterAll(() => host.close());

describe("bootstrapWeb", () => {
  it("fails on an unguarded step, goes past a guarded one, and starts over when called again", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const clock = new ManualClock();
    const overrides = {
      clock,
      openDatabase: async () => {
        order.push("openDatabase");
        return (await openTestMailStore(host)).db;
      },
      openSearchDatabase: () => Promise.reject(new Error("no search here")),
    };

    failing.add("blobStore");
    const first = bootstrapWeb(overrides);
    expect(bootstrapWeb(overrides)).toBe(first);
    expect(await first).toEqual({ kind: "error", message: "blobStore broke" });
    expect(error).toHaveBeenCalledWith("[bootstrapWeb] FAILED:", expect.any(Error));
    expect(order).toEqual(["deviceIdProvider", "openDatabase", "mutationRunner (no engine)", "blobStore"]);

    failing.delete("blobStore");
    failing.add("startContactEngine");
    order.length = 0;
    expect(await bootstrapWeb(overrides)).toEqual({ kind: "no-accounts" });
    expect(order).toEqual([
      "deviceIdProvider",
      "openDatabase",
      "mutationRunner (no engine)",
      "blobStore",
      "calendarEngine (engine)",
      "inPageReminders",
      "startContactEngine",
      "initSenderAvatars",
      "initActionQueueShared",
      "initOutboxServiceShared",
      "startSnoozeWakeRunner",
      "startJanitor",
    ]);
    expect(warn).toHaveBeenCalledWith(
      "[bootstrap] startContactEngine failed (non-fatal):",
      expect.any(Error),
    );
    expect(tryGetReconciler()).not.toBeNull();
    await expect(getDatabase().accounts.listAll()).resolves.toEqual([]);

    // The hooks that need accounts run 50 ms after the first ones arrive, once.
    useInboxStore.getState().addLockedAccount(storedAccount("a1"));
    clock.advance(49);
    expect(order.slice(-1)).toEqual(["startJanitor"]);
    clock.advance(1);
    await vi.waitFor(() =>
      expect(order.slice(-2)).toEqual(["calendarQueryPrewarm", "proactiveRefreshIfStale"]),
    );
    useInboxStore.getState().addLockedAccount(storedAccount("a2"));
    clock.advance(100);
    expect(order.filter((step) => step === "calendarQueryPrewarm")).toHaveLength(1);
  });
});
