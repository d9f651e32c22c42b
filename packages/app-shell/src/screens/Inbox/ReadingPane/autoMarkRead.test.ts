import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { createAutoMarkReadTimer } from "./autoMarkRead";

type Step = [key: string | null, seconds: number, advanceMs: number];

describe("createAutoMarkReadTimer", () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it.each<[string, Step[], number]>([
    ["fires after the delay", [["a|1", 1, 1000]], 1],
    ["does not fire early", [["a|1", 1, 999]], 0],
    [
      "keeps running on the same stamp",
      [
        ["a|1", 2, 1500],
        ["a|1", 2, 500],
      ],
      1,
    ],
    [
      "restarts on a new key",
      [
        ["a|1", 1, 800],
        ["a|2", 1, 800],
      ],
      0,
    ],
    [
      "restarts on new seconds",
      [
        ["a|1", 1, 800],
        ["a|1", 2, 1500],
      ],
      0,
    ],
    ["is off at 0 seconds", [["a|1", 0, 60_000]], 0],
    [
      "is cancelled by a null key",
      [
        ["a|1", 1, 500],
        [null, 1, 5000],
      ],
      0,
    ],
    // Marking the open message unread clears the key, then sets it again.
    [
      "runs again after the key returns",
      [
        ["a|1", 1, 1000],
        [null, 1, 0],
        ["a|1", 1, 1000],
      ],
      2,
    ],
  ])("%s", (_name, steps, fired) => {
    const onFire = vi.fn();
    const timer = createAutoMarkReadTimer(onFire);
    for (const [key, seconds, advanceMs] of steps) {
      timer.update(key, seconds);
      vi.advanceTimersByTime(advanceMs);
    }
    expect(onFire).toHaveBeenCalledTimes(fired);
    timer.dispose();
  });

  it("runs the callback current when it fires, and nothing after dispose", () => {
    const calls: string[] = [];
    let current = () => calls.push("first");
    const timer = createAutoMarkReadTimer(() => current());
    timer.update("a|1", 1);
    current = () => calls.push("latest");
    vi.advanceTimersByTime(1000);
    timer.update("a|2", 1);
    timer.dispose();
    vi.advanceTimersByTime(5000);
    expect(calls).toEqual(["latest"]);
  });
});
