import { describe, expect, it } from "vitest";

import { formatDate, getCachedDateTimeFormat } from "./dateFormat";

describe("getCachedDateTimeFormat", () => {
  it("reuses one formatter for the same locale and options in any key order", () => {
    const first = getCachedDateTimeFormat("en-GB", { month: "short", day: "numeric" });
    expect(getCachedDateTimeFormat("en-GB", { day: "numeric", month: "short" })).toBe(first);
    expect(getCachedDateTimeFormat(["en-GB"], { day: "numeric", month: "short" })).toBe(first);
    expect(getCachedDateTimeFormat("en-US", { day: "numeric", month: "short" })).not.toBe(first);
  });

  it.each([
    [{ dateStyle: "medium", hour12: true }],
    [{ timeStyle: "short" }],
    [{ year: "numeric", hour: "numeric" }],
  ] as Intl.DateTimeFormatOptions[][])("accepts %j", (options) => {
    expect(() => formatDate(0, options, "en-US")).not.toThrow();
  });

  it.each([
    [
      { dateStyle: "medium", hour: "numeric" },
      "dateStyle cannot be combined with explicit component(s) hour",
    ],
    [
      { dateStyle: "short", timeStyle: "short", weekday: "long", timeZoneName: "short" },
      "dateStyle + timeStyle cannot be combined with explicit component(s) weekday, timeZoneName",
    ],
  ] as Array<[Intl.DateTimeFormatOptions, string]>)("refuses %j", (options, text) => {
    expect(() => getCachedDateTimeFormat("en-US", options)).toThrow(TypeError);
    expect(() => getCachedDateTimeFormat("en-US", options)).toThrow(
      `formatDate: ${text} — Intl.DateTimeFormat`,
    );
  });
});
