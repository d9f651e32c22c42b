import { describe, expect, it } from "vitest";

import { formatThreadDate } from "./threadDate";

// Local times, as the list shows them.
const now = new Date(2024, 2, 14, 15, 0); // Thursday 14 March 2024, 15:00

describe("formatThreadDate", () => {
  it.each([
    ["today, 24-hour", new Date(2024, 2, 14, 9, 5), false, "09:05"],
    ["today, 12-hour afternoon", new Date(2024, 2, 14, 14, 32), true, "2:32 PM"],
    ["today, 12-hour just after midnight", new Date(2024, 2, 14, 0, 7), true, "12:07 AM"],
    ["today, 12-hour noon", new Date(2024, 2, 14, 12, 0), true, "12:00 PM"],
    ["yesterday morning, 24-hour", new Date(2024, 2, 13, 9, 5), false, "Wed 09:05"],
    ["six days ago", new Date(2024, 2, 8, 23, 59), true, "Fri 11:59 PM"],
    ["seven days ago", new Date(2024, 2, 7, 10, 0), false, "Mar 7"],
    ["later this year", new Date(2024, 11, 25, 10, 0), false, "Dec 25"],
    ["an earlier year", new Date(2023, 0, 2, 10, 0), false, "Jan 2, 2023"],
    ["a later year", new Date(2025, 5, 1, 10, 0), false, "Jun 1, 2025"],
  ])("%s", (_case, date, hour12, expected) => {
    expect(formatThreadDate(date, now, hour12)).toBe(expected);
  });
});
