const DAY_MS = 86_400_000;
const UNIT_DAYS: Readonly<Record<string, number>> = { d: 1, w: 7, m: 30, y: 365 };
/** The range of a JavaScript date: a relative span is never longer than this. */
const MAX_SPAN_MS = 8.64e15;
const RELATIVE = /^(\d+)([dwmy])$/i;
/** A calendar date, year first, in any of the usual separators; or a year and month, or a year. */
const CALENDAR_DATE = /^(\d{4})(?:([-/.])(\d{1,2})(?:\2(\d{1,2}))?)?$/;
const YEAR = /\d{4}/;

/** Midnight at the start of a calendar day in the user's time zone; null for a day that does not exist. */
function localMidnight(year: number, month: number, day: number): number | null {
  const date = new Date(year, month - 1, day);
  const exists = date.getFullYear() === year && date.getMonth() === month - 1 && date.getDate() === day;
  return exists ? date.getTime() : null;
}

/**
 * The instant a date operator's value names: "2w" is two weeks before now; a
 * calendar date ("2024-03-09", "2024/03/09", "2024.3.9", "2024-03", "2024")
 * is its first midnight in the user's time zone, whatever the separator; any
 * other date or date-time text is read as the engine reads it (local time
 * unless it names a zone). Null when the value names no date.
 */
export function parseQueryDate(value: string, now: number): number | null {
  const relative = RELATIVE.exec(value);
  if (relative) {
    const span = Number(relative[1]) * (UNIT_DAYS[(relative[2] as string).toLowerCase()] as number) * DAY_MS;
    return now - Math.min(span, MAX_SPAN_MS);
  }
  const calendar = CALENDAR_DATE.exec(value);
  if (calendar) {
    const [, year, , month, day] = calendar;
    return localMidnight(Number(year), Number(month ?? 1), Number(day ?? 1));
  }
  // The engine's fallback parser reads a bare "5" or "12/25" as a day in 2001;
  // a date must name its year.
  if (!YEAR.test(value)) return null;
  const instant = Date.parse(value);
  return Number.isFinite(instant) ? instant : null;
}
