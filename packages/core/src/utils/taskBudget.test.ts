import { afterEach, describe, expect, it, vi } from "vitest";

import { mapInTurns, TASK_BUDGET_MS } from "./taskBudget";

/** A clock that moves one millisecond each time it is read, so the budget runs out after a known number of steps. */
function tickingClock(): void {
  let now = 0;
  vi.spyOn(performance, "now").mockImplementation(() => now++);
}

afterEach(() => vi.restoreAllMocks());

describe("mapInTurns", () => {
  it("keeps the order and lets a waiting timer run once a task's budget is spent", async () => {
    tickingClock();
    const log: string[] = [];
    setTimeout(() => log.push("timer"), 0);
    const items = Array.from({ length: 4 * TASK_BUDGET_MS }, (_, i) => i);
    const doubled = await mapInTurns(items, (n) => {
      log.push(`item ${n}`);
      return n * 2;
    });
    expect(doubled).toEqual(items.map((n) => n * 2));
    const timerAt = log.indexOf("timer");
    expect(timerAt).toBeGreaterThan(0);
    expect(timerAt).toBeLessThan(log.length - 1);
  });

  it("converts a short list in the caller's own turn", async () => {
    const log: string[] = [];
    setTimeout(() => log.push("timer"), 0);
    const done = mapInTurns([1, 2, 3], (n) => log.push(`item ${n}`));
    await done;
    expect(log).toEqual(["item 1", "item 2", "item 3"]);
  });
});
