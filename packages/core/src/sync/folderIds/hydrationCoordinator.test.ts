import { afterEach, describe, expect, it } from "vitest";

import { ManualClock } from "../../testing/manualClock";
import type { EnvelopePriority } from "../backfill/backfillTask";
import { HydrationCoordinator } from "./hydrationCoordinator";

const ids = (from: number, to: number) => Array.from({ length: to - from + 1 }, (_, i) => `e${from + i}`);
const settle = async () => {
  for (let i = 0; i < 5; i++) await Promise.resolve();
};

let coordinator: HydrationCoordinator | null = null;
afterEach(() => coordinator?.dispose());

function setUp(stored: ReadonlySet<string> = new Set()) {
  const clock = new ManualClock();
  const tasks: { ids: string[]; priority: EnvelopePriority }[] = [];
  const probes: string[][] = [];
  coordinator = new HydrationCoordinator({
    clock,
    listExistingIds: async (_accountId, asked) => {
      probes.push([...asked]);
      return new Set(asked.filter((id) => stored.has(id)));
    },
    enqueue: (_accountId, batch, priority) => tasks.push({ ids: batch, priority }),
  });
  return { clock, tasks, probes, coordinator };
}

describe("viewport hydration", () => {
  it("sends 250 ids as tasks of 100, 100 and 50, visible first", async () => {
    const { clock, tasks, coordinator } = setUp();
    coordinator.requestVisible({ accountId: "a1", visibleIds: ids(1, 20), lookaheadIds: ids(21, 250) });
    clock.advance(100);
    await settle();
    expect(tasks.map((task) => [task.ids.length, task.priority])).toEqual([
      [100, "visible"],
      [100, "lookahead"],
      [50, "lookahead"],
    ]);
    expect(tasks.flatMap((task) => task.ids)).toEqual(ids(1, 250));
  });

  it("merges requests within 100 ms into one store query and drops stored and in-flight ids", async () => {
    const { clock, tasks, probes, coordinator } = setUp(new Set(["e2"]));
    coordinator.requestVisible({ accountId: "a1", visibleIds: ["e1", "e2"], lookaheadIds: [] });
    clock.advance(60);
    coordinator.requestVisible({ accountId: "a1", visibleIds: ["e2", "e3"], lookaheadIds: ["e1", "e4"] });
    clock.advance(99);
    expect(probes).toEqual([]);
    clock.advance(1);
    await settle();
    expect(probes).toEqual([["e1", "e2", "e3", "e4"]]);
    expect(tasks).toEqual([{ ids: ["e1", "e3", "e4"], priority: "visible" }]);

    coordinator.requestVisible({ accountId: "a1", visibleIds: ["e1", "e3"], lookaheadIds: [] });
    clock.advance(100);
    await settle();
    expect(tasks).toHaveLength(1);
  });

  it("asks again for a row that scrolled away and back once its envelope task finished", async () => {
    const { clock, tasks, coordinator } = setUp();
    await coordinator.requestTap({ accountId: "a1", emailId: "e7" });
    coordinator.markHydrated("a1", ["e7"]);
    coordinator.requestVisible({ accountId: "a1", visibleIds: ["e7"], lookaheadIds: [] });
    clock.advance(100);
    await settle();
    expect(tasks).toEqual([
      { ids: ["e7"], priority: "visible" },
      { ids: ["e7"], priority: "visible" },
    ]);
  });

  it("ignores an empty request", () => {
    const { clock, coordinator } = setUp();
    coordinator.requestVisible({ accountId: "a1", visibleIds: [], lookaheadIds: [] });
    expect(clock.pendingTimers).toBe(0);
  });
});
