const DAY_MS = 86_400_000;
const UNIT_DAYS: Readonly<Record<string, number>> = { d: 1, w: 7, m: 30, y: 365 };
/** The range of a JavaScript date: a relative span is never longer than this. */
const MAX_SPAN_MS = 8.64e15;
const RELATIVE = /^(\d+)([dwmy])$/i;
const YEAR = /\d{4}/;

/**
 * The instant a date operator's value names: "2w" is two weeks before now,
 * otherwise a calendar date or date-time ("2024-01-31" is midnight UTC).
 * Null when the value names none.
 */
export function parseQueryDate(value: string, now: number): number | null {
  const relative = RELATIVE.exec(value);
  if (relative) {
    const span = Number(relative[1]) * (UNIT_DAYS[(relative[2] as string).toLowerCase()] as number) * DAY_MS;
    return now - Math.min(span, MAX_SPAN_MS);
  }
  // The engine's fallback parser reads a bare "5" or "12/25" as a day in 2001;
  // a date must name its year.
  if (!YEAR.test(value)) return null;
  const instant = Date.parse(value);
  return Number.isFinite(instant) ? instant : null;
}
