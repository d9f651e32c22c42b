import { afterEach, describe, expect, it } from "vitest";

import { buildSnoozePresets, formatWakeTime, snoozeMenuLabel, type SnoozePresetId } from "./snoozePresets";
import { DEFAULT_SNOOZE_TIMES } from "./snoozeTimes";
import { getResolvedTimePrefs, setResolvedTimePrefs } from "./timePrefs";

const initialPrefs = getResolvedTimePrefs();
afterEach(() => setResolvedTimePrefs(initialPrefs));

function resolveAll(now: Date, times = DEFAULT_SNOOZE_TIMES): Record<SnoozePresetId, string | null> {
  const entries = buildSnoozePresets(times).map((preset) => {
    const wake = preset.resolve(now);
    return [preset.id, wake === null ? null : localStamp(wake)] as const;
  });
  return Object.fromEntries(entries) as Record<SnoozePresetId, string | null>;
}

function localStamp(date: Date): string {
  const pad = (value: number): string => String(value).padStart(2, "0");
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())} ${pad(date.getHours())}:${pad(date.getMinutes())}:${pad(date.getSeconds())}`;
}

describe("buildSnoozePresets", () => {
  it("lists the five presets in menu order", () => {
    expect(buildSnoozePresets(DEFAULT_SNOOZE_TIMES).map((preset) => [preset.id, preset.label])).toEqual([
      ["later-today", "Later today"],
      ["tonight", "Tonight"],
      ["tomorrow-morning", "Tomorrow morning"],
      ["this-weekend", "This weekend"],
      ["next-week", "Next week"],
    ]);
  });

  it.each([
    // Wednesday 2026-12-16
    [
      "a Wednesday morning",
      new Date(2026, 11, 16, 9, 15, 42),
      {
        "later-today": "2026-12-16 18:00:00",
        tonight: "2026-12-16 19:00:00",
        "tomorrow-morning": "2026-12-17 08:00:00",
        "this-weekend": "2026-12-19 08:00:00",
        "next-week": "2026-12-21 08:00:00",
      },
    ],
    [
      "18:30, past later today",
      new Date(2026, 11, 16, 18, 30),
      {
        "later-today": null,
        tonight: "2026-12-16 19:00:00",
        "tomorrow-morning": "2026-12-17 08:00:00",
        "this-weekend": "2026-12-19 08:00:00",
        "next-week": "2026-12-21 08:00:00",
      },
    ],
    [
      "exactly 19:00, which is not after now",
      new Date(2026, 11, 16, 19, 0),
      {
        "later-today": null,
        tonight: null,
        "tomorrow-morning": "2026-12-17 08:00:00",
        "this-weekend": "2026-12-19 08:00:00",
        "next-week": "2026-12-21 08:00:00",
      },
    ],
    [
      "a Saturday, when this weekend is a week ahead",
      new Date(2026, 11, 19, 7, 0),
      {
        "later-today": "2026-12-19 18:00:00",
        tonight: "2026-12-19 19:00:00",
        "tomorrow-morning": "2026-12-20 08:00:00",
        "this-weekend": "2026-12-26 08:00:00",
        "next-week": "2026-12-21 08:00:00",
      },
    ],
    [
      "a Monday, when next week is the Monday after",
      new Date(2026, 11, 21, 7, 0),
      {
        "later-today": "2026-12-21 18:00:00",
        tonight: "2026-12-21 19:00:00",
        "tomorrow-morning": "2026-12-22 08:00:00",
        "this-weekend": "2026-12-26 08:00:00",
        "next-week": "2026-12-28 08:00:00",
      },
    ],
    [
      "New Year's Eve, rolling into the next year",
      new Date(2026, 11, 31, 20, 0),
      {
        "later-today": null,
        tonight: null,
        "tomorrow-morning": "2027-01-01 08:00:00",
        "this-weekend": "2027-01-02 08:00:00",
        "next-week": "2027-01-04 08:00:00",
      },
    ],
  ])("resolves on %s", (_case, now, expected) => {
    expect(resolveAll(now)).toEqual(expected);
  });

  it("uses the configured times and weekdays", () => {
    const times = {
      ...DEFAULT_SNOOZE_TIMES,
      laterToday: 15 * 60 + 30,
      weekendDay: 0,
      weekend: 600,
      nextWeekDay: 3,
    };
    expect(resolveAll(new Date(2026, 11, 16, 9, 0), times)).toMatchObject({
      "later-today": "2026-12-16 15:30:00",
      "this-weekend": "2026-12-20 10:00:00",
      "next-week": "2026-12-23 08:00:00",
    });
  });
});

describe("buildSnoozePresets across daylight saving", () => {
  const zoneBefore = process.env.TZ;
  afterEach(() => {
    if (zoneBefore === undefined) delete process.env.TZ;
    else process.env.TZ = zoneBefore;
  });

  // Wake times are built from calendar fields: 08:00 stays 08:00 local even
  // when the clocks change between now and then.
  it.each([
    [
      "the spring change in Berlin",
      "Europe/Berlin",
      new Date(Date.UTC(2026, 2, 27, 12)),
      "2026-03-28 08:00:00",
    ],
    [
      "the autumn change in Berlin",
      "Europe/Berlin",
      new Date(Date.UTC(2026, 9, 23, 12)),
      "2026-10-24 08:00:00",
    ],
    [
      "the spring change in New York",
      "America/New_York",
      new Date(Date.UTC(2026, 2, 6, 17)),
      "2026-03-07 08:00:00",
    ],
  ])("keeps 08:00 local over %s", (_case, zone, now, weekend) => {
    process.env.TZ = zone;
    const resolved = resolveAll(now);
    expect(resolved["this-weekend"]).toBe(weekend);
    // The Monday after the change is still at 08:00 although the offset moved.
    expect(resolved["next-week"]).toMatch(/ 08:00:00$/);
    const wakeMonday = buildSnoozePresets(DEFAULT_SNOOZE_TIMES)[4]?.resolve(now);
    const offsets = wakeMonday && [now.getTimezoneOffset(), wakeMonday.getTimezoneOffset()];
    expect(offsets?.[0]).not.toBe(offsets?.[1]);
  });
});

describe("formatWakeTime", () => {
  const now = new Date(2026, 11, 16, 9, 0); // a Wednesday

  it.each([
    ["today in 24-hour format", false, new Date(2026, 11, 16, 18, 0), "18:00"],
    ["today with minutes in 12-hour format", true, new Date(2026, 11, 16, 18, 30), "6:30pm"],
    ["today on the hour in 12-hour format", true, new Date(2026, 11, 16, 18, 0), "6pm"],
    ["noon in 12-hour format", true, new Date(2026, 11, 16, 12, 0), "12pm"],
    ["tomorrow 08:00 in 12-hour format", true, new Date(2026, 11, 17, 8, 0), "Thu 8am"],
    ["midnight tomorrow in 12-hour format", true, new Date(2026, 11, 17, 0, 5), "Thu 12:05am"],
    ["tomorrow early in 24-hour format", false, new Date(2026, 11, 17, 7, 5), "Thu 07:05"],
    ["six days ahead", false, new Date(2026, 11, 22, 8, 0), "Tue 08:00"],
    ["ten days ahead", false, new Date(2026, 11, 26, 8, 0), "Dec 26 08:00"],
    ["ten days ahead into January", true, new Date(2027, 0, 2, 8, 0), "Jan 2 8am"],
  ])("formats %s", (_case, hour12, wake, expected) => {
    setResolvedTimePrefs({ hour12, weekStart: 0 });
    expect(formatWakeTime(wake, now)).toBe(expected);
  });

  it("joins a preset's label and wake time with a spaced middle dot", () => {
    setResolvedTimePrefs({ hour12: false, weekStart: 1 });
    const [laterToday] = buildSnoozePresets(DEFAULT_SNOOZE_TIMES);
    const wake = laterToday?.resolve(now);
    expect(laterToday && wake && snoozeMenuLabel(laterToday, wake, now)).toBe("Later today  ·  18:00");
  });
});
