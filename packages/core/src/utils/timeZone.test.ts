import { describe, expect, it } from "vitest";

import { getPartsInZone, wallClockInZoneToUtc } from "./timeZone";

describe("time zones", () => {
  it.each([
    ["Europe/Berlin in winter", "2024-01-15T11:30:00Z", "Europe/Berlin", [2024, 1, 15, 12, 30, 0]],
    ["Europe/Berlin in summer", "2024-07-15T11:30:00Z", "Europe/Berlin", [2024, 7, 15, 13, 30, 0]],
    ["New York across midnight", "2024-03-01T03:00:05Z", "America/New_York", [2024, 2, 29, 22, 0, 5]],
    ["Kolkata's half hour", "2024-05-01T00:00:00Z", "Asia/Kolkata", [2024, 5, 1, 5, 30, 0]],
    ["midnight in UTC", "2024-05-01T00:00:00Z", "UTC", [2024, 5, 1, 0, 0, 0]],
  ] as const)("%s reads back both ways", (_case, instant, zone, [year, month, day, hour, minute, second]) => {
    expect(getPartsInZone(new Date(instant), zone)).toEqual({ year, month, day, hour, minute, second });
    expect(wallClockInZoneToUtc(year, month, day, hour, minute, second, zone).toISOString()).toBe(
      new Date(instant).toISOString(),
    );
  });

  it("answers a neighbour inside the spring-forward gap", () => {
    // 02:30 does not exist in Berlin on 31 March 2024.
    const instant = wallClockInZoneToUtc(2024, 3, 31, 2, 30, 0, "Europe/Berlin").toISOString();
    expect(["2024-03-31T00:30:00.000Z", "2024-03-31T01:30:00.000Z"]).toContain(instant);
  });
});
