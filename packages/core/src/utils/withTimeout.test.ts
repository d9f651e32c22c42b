import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { TimeoutError, withTimeout } from "./withTimeout";

describe("withTimeout", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("passes a settled outcome through and clears its timer", async () => {
    await expect(withTimeout(Promise.resolve(7), 1000, "x")).resolves.toBe(7);
    await expect(withTimeout(Promise.reject(new Error("no")), 1000, "x")).rejects.toThrow("no");
    expect(vi.getTimerCount()).toBe(0);
  });

  it("fails with a time-out once the time passes first", async () => {
    const outcome = withTimeout(new Promise(() => {}), 250, "getEmail").catch((err: unknown) => err);
    await vi.advanceTimersByTimeAsync(249);
    expect(vi.getTimerCount()).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    const err = await outcome;
    expect(err).toBeInstanceOf(TimeoutError);
    expect(err).toMatchObject({
      name: "TimeoutError",
      label: "getEmail",
      ms: 250,
      message: "getEmail timed out after 250ms",
    });
  });

  it("ignores an outcome that comes after the time-out", async () => {
    let resolve: (value: string) => void = () => {};
    const slow = new Promise<string>((r) => (resolve = r));
    const outcome = withTimeout(slow, 10, "slow").catch((err: unknown) => err);
    await vi.advanceTimersByTimeAsync(10);
    resolve("late");
    expect(await outcome).toBeInstanceOf(TimeoutError);
  });
});
