import { registerStartupStep, type StartupStepName } from "@corvanta/app-shell/startup/startupSteps";
import { inboxStoreInitialState, useInboxStore } from "@corvanta/app-shell/stores/inboxStore";
import { ManualClock } from "@corvanta/core/testing/manualClock";
import { openTestMailStore } from "@corvanta/database/testing/mailStoreFixtures";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";

import { bootstrapWeb } from "./bootstrapWeb";

const GUARDED: StartupStepName[] = [
  "inPageReminders",
  "startContactEngine",
  "initSenderAvatars",
  "initOutboxServiceShared",
  "startSnoozeWakeRunner",
  "startJanitor",
];

let host: HostHarness;
const started: string[] = [];
const release = new Map<StartupStepName, () => void>();

beforeAll(() => {
  host = new HostHarness();
  useInboxStore.setState(inboxStoreInitialState, true);
  for (const name of GUARDED)
    registerStartupStep(name, () => {
      started.push(name);
      return new Promise<void>((resolve, reject) =>
        release.set(name, () => (name === "startContactEngine" ? reject(new Error("broke")) : resolve())),
      );
    });
});
afterAll(() => host.close());

describe("bootstrapWeb's guarded steps", () => {
  it("start in their order without waiting for each other, and the start waits for every one", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const store = await openTestMailStore(host);
    let settled = false;
    const run = bootstrapWeb({
      clock: new ManualClock(),
      openDatabase: async () => store.db,
      openSearchDatabase: () => Promise.reject(new Error("no search here")),
    }).then((result) => {
      settled = true;
      return result;
    });

    // None has finished, yet all have begun, in the fixed order.
    await vi.waitFor(() => expect(started).toEqual(GUARDED));
    for (const name of GUARDED.slice(0, -1)) {
      release.get(name)?.();
      await new Promise((tick) => setTimeout(tick, 0));
      expect(settled).toBe(false);
    }
    release.get("startJanitor")?.();
    expect(await run).toEqual({ kind: "no-accounts" });
    expect(warn).toHaveBeenCalledWith(
      "[bootstrap] startContactEngine failed (non-fatal):",
      expect.any(Error),
    );
  });
});
