import { afterAll, describe, expect, it } from "vitest";

import { parseMessageDate } from "./messageDate";

// The same table under two zones far apart: a header must name the same
// instant wherever it is read. Node reads TZ afresh when it is assigned.
const ZONES = ["Pacific/Auckland", "America/Los_Angeles"];
const zoneBefore = process.env.TZ;

afterAll(() => {
  if (zoneBefore === undefined) delete process.env.TZ;
  else process.env.TZ = zoneBefore;
});

const CASES: ReadonlyArray<[string, string | undefined, string | null]> = [
  ["a full RFC 5322 date", "Tue, 5 Mar 2024 08:00:00 +0100", "2024-03-05T07:00:00.000Z"],
  ["no zone, read as UTC", "Tue, 5 Mar 2024 08:00:00", "2024-03-05T08:00:00.000Z"],
  ["-0000, read as UTC", "5 Mar 2024 08:00:00 -0000", "2024-03-05T08:00:00.000Z"],
  ["a zone beyond +1400, read as UTC", "5 Mar 2024 08:00:00 +9900", "2024-03-05T08:00:00.000Z"],
  ["a zone beyond -1400, read as UTC", "5 Mar 2024 08:00:00 -1500", "2024-03-05T08:00:00.000Z"],
  ["a military zone letter, read as UTC", "5 Mar 2024 08:00:00 J", "2024-03-05T08:00:00.000Z"],
  ["a named US zone", "Tue, 5 Mar 2024 08:00:00 EST", "2024-03-05T13:00:00.000Z"],
  ["GMT with a comment", "Tue, 05 Mar 2024 08:00:00 GMT (Greenwich)", "2024-03-05T08:00:00.000Z"],
  ["an offset followed by its name", "Tue, 5 Mar 2024 08:00 +0100 CET", "2024-03-05T07:00:00.000Z"],
  ["a two-digit year", "5 Mar 24 08:00:00 +0000", "2024-03-05T08:00:00.000Z"],
  ["a two-digit year of the last century", "5 Mar 98 08:00:00 +0000", "1998-03-05T08:00:00.000Z"],
  ["a full month name", "5 March 2024 08:00:00 +0000", "2024-03-05T08:00:00.000Z"],
  ["an ISO date-time without a zone, read as UTC", "2024-03-05T08:00:00", "2024-03-05T08:00:00.000Z"],
  ["an ISO date-time with a zone", "2024-03-05 08:00:00 +05:30", "2024-03-05T02:30:00.000Z"],
  ["no date at all", "yesterday", null],
  ["an impossible hour", "5 Mar 2024 25:00:00 +0000", null],
  ["an absent header", undefined, null],
];

describe.each(ZONES)("message dates read in %s", (zone) => {
  it("runs in that zone", () => {
    process.env.TZ = zone;
    // Auckland is ahead of UTC in January, Los Angeles behind it.
    expect(Math.sign(new Date(2024, 0, 1).getTimezoneOffset())).toBe(zone === ZONES[0] ? -1 : 1);
  });

  it.each(CASES)("%s", (_case, header, expected) => {
    process.env.TZ = zone;
    expect(parseMessageDate(header)?.toISOString() ?? null).toBe(expected);
  });
});
