import { describe, expect, it } from "vitest";

import { asSnoozeTimes, DEFAULT_SNOOZE_TIMES, isDefaultSnoozeTimes } from "./snoozeTimes";

describe("asSnoozeTimes", () => {
  it.each([
    ["an array", []],
    ["null", null],
    ["text", "18:00"],
  ])("refuses %s", (_case, value) => {
    expect(asSnoozeTimes(value)).toBeNull();
  });

  it.each([
    ["an out-of-range minute beside a good one", { laterToday: 1440, tonight: 1200 }, { tonight: 1200 }],
    ["a fraction", { tomorrowMorning: 480.5 }, {}],
    ["a negative minute", { weekend: -1 }, {}],
    ["a weekday past Saturday", { weekendDay: 7, nextWeekDay: 0 }, { nextWeekDay: 0 }],
    ["text where a number belongs", { nextWeek: "480" }, {}],
    ["the last minute of the day", { laterToday: 1439 }, { laterToday: 1439 }],
  ])("keeps the good fields of %s", (_case, value, kept) => {
    expect(asSnoozeTimes(value)).toEqual({ ...DEFAULT_SNOOZE_TIMES, ...kept });
  });

  it("tells the defaults from a changed set", () => {
    expect(isDefaultSnoozeTimes({ ...DEFAULT_SNOOZE_TIMES })).toBe(true);
    expect(isDefaultSnoozeTimes({ ...DEFAULT_SNOOZE_TIMES, tonight: 1200 })).toBe(false);
  });
});
