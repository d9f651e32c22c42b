import { describe, expect, it } from "vitest";

import { jitterMs } from "./jitter";

// The random source's extremes: 0 gives the lowest value, just under 1 nearly the highest.
const LOW = () => 0;
const HIGH = () => 0.999_999;

describe("jitterMs", () => {
  it.each([
    [300_000, 285_000, 315_000],
    [5_000, 4_000, 6_000],
    [10_000_000, 9_970_000, 10_030_000],
    [500, 0, 1_500],
  ])("moves %i within [%i, %i)", (base, low, high) => {
    expect(jitterMs(base, LOW)).toBe(low);
    expect(jitterMs(base, HIGH)).toBeLessThan(high);
    expect(jitterMs(base, HIGH)).toBeGreaterThan(high - 1);
    for (let i = 0; i < 200; i++) {
      const value = jitterMs(base);
      expect(value).toBeGreaterThanOrEqual(low);
      expect(value).toBeLessThan(high);
    }
  });

  it.each([0, -5, Number.NaN, Number.POSITIVE_INFINITY])("returns %s unchanged", (base) => {
    expect(jitterMs(base)).toBe(base);
  });
});
