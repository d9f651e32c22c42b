import { afterEach, describe, expect, it } from "vitest";

import {
  firstWeekdayOfTerritory,
  getLocaleDefaults,
  registerLocaleDefaults,
  regionOf,
} from "./localeDefaults";
import { resolveTimePrefs } from "./timePrefs";

const builtIn = getLocaleDefaults();
afterEach(() => registerLocaleDefaults(builtIn));

describe("regionOf", () => {
  it.each([
    ["zh-hans-cn", "CN"],
    ["en", ""],
    ["en-us", "US"],
    ["de_AT", "AT"],
    ["es-419", ""],
    ["sr-Latn-RS-u-nu-latn", "RS"],
  ])("%s → %j", (locale, region) => {
    expect(regionOf(locale)).toBe(region);
  });
});

describe("first weekday of a territory", () => {
  it.each([
    ["US", 0],
    ["JP", 0],
    ["EG", 6],
    ["AE", 6],
    ["DE", 1],
    ["", 1],
  ])("%j → %d", (territory, weekday) => {
    expect(firstWeekdayOfTerritory(territory)).toBe(weekday);
  });
});

describe("resolveTimePrefs", () => {
  it.each([
    ["12h", "sunday", { hour12: true, weekStart: 0 }],
    ["24h", "saturday", { hour12: false, weekStart: 6 }],
    ["auto", "auto", { hour12: false, weekStart: 1 }],
  ] as const)("%s / %s", (time, week, expected) => {
    registerLocaleDefaults({ osHour12: () => false, osFirstWeekday: () => 1 });
    expect(resolveTimePrefs(time, week)).toEqual(expected);
  });
});
