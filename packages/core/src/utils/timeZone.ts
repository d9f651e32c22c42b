export interface ZonedParts {
  year: number;
  month: number;
  day: number;
  hour: number;
  minute: number;
  second: number;
}

const PARTS = ["year", "month", "day", "hour", "minute", "second"] as const;

/** The wall clock of an instant in an IANA time zone. */
export function getPartsInZone(date: Date, timeZone: string): ZonedParts {
  const format = new Intl.DateTimeFormat("en-US", {
    timeZone,
    hourCycle: "h23",
    year: "numeric",
    month: "2-digit",
    day: "2-digit",
    hour: "2-digit",
    minute: "2-digit",
    second: "2-digit",
  });
  const found = new Map(format.formatToParts(date).map((part) => [part.type, part.value]));
  const parts = {} as ZonedParts;
  for (const name of PARTS) {
    const value = found.get(name);
    if (value === undefined) throw new Error(`Intl: missing ${name}`);
    parts[name] = Number(value);
  }
  return parts;
}

/**
 * The instant at which the zone's clocks show the given wall-clock time. One
 * correction step: at a daylight-saving gap or fold either neighbour will do.
 */
export function wallClockInZoneToUtc(
  year: number,
  month: number,
  day: number,
  hour: number,
  minute: number,
  second: number,
  timeZone: string,
): Date {
  const guess = Date.UTC(year, month - 1, day, hour, minute, second);
  const seen = getPartsInZone(new Date(guess), timeZone);
  const seenAsUtc = Date.UTC(seen.year, seen.month - 1, seen.day, seen.hour, seen.minute, seen.second);
  return new Date(guess - (seenAsUtc - guess));
}
