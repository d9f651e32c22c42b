const MONTHS = ["jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"];
/** The zone names RFC 5322 still reads (obsolete syntax), in minutes east of UTC. */
const NAMED_ZONES: Readonly<Record<string, number>> = {
  ut: 0,
  utc: 0,
  gmt: 0,
  z: 0,
  edt: -240,
  est: -300,
  cdt: -300,
  cst: -360,
  mdt: -360,
  mst: -420,
  pdt: -420,
  pst: -480,
};
/** No zone on earth is further than this from UTC; a larger offset is a broken header. */
const MAX_OFFSET_MINUTES = 14 * 60;

// [day-of-week ","] day month year hour ":" minute [":" second] [zone], comments removed.
const DATE_TIME =
  /^(?:[a-z]+\s*,?\s*)?(\d{1,2})\s*[\s-]\s*([a-z]{3})[a-z]*\.?\s*[\s-]\s*(\d{2,4})\s+(\d{1,2})\s*:\s*(\d{1,2})(?:\s*:\s*(\d{1,2}(?:\.\d+)?))?\s*(.*)$/i;
const ISO_DATE_TIME = /^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.\d+)?)?\s*(.*)$/i;

/**
 * Minutes east of UTC of a zone text. A missing, unknown (military letters
 * included) or impossible zone is "-0000": the time is read as UTC, so the
 * same header gives the same instant on every computer.
 */
function zoneOffset(zone: string): number {
  const text = (zone.trim().split(/\s+/)[0] ?? "").toLowerCase();
  const numeric = /^([+-])(\d{2}):?(\d{2})$/.exec(text);
  if (numeric) {
    const minutes = Number(numeric[2]) * 60 + Number(numeric[3]);
    if (Number(numeric[3]) > 59 || minutes > MAX_OFFSET_MINUTES) return 0;
    return numeric[1] === "-" ? -minutes : minutes;
  }
  return NAMED_ZONES[text] ?? 0;
}

/** Two- and three-digit years as RFC 5322 reads them (49 is 2049, 50 is 1950, 103 is 2003). */
function fullYear(digits: string): number {
  const year = Number(digits);
  if (digits.length === 4) return year;
  if (digits.length === 3) return year + 1900;
  return year < 50 ? year + 2000 : year + 1900;
}

function instant(parts: number[], offsetMinutes: number): Date | null {
  const [year, month, day, hour, minute, second] = parts as [number, number, number, number, number, number];
  if (month < 0 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return null;
  const utc = Date.UTC(year, month, day, hour, minute, Math.min(second, 59));
  return Number.isFinite(utc) ? new Date(utc - offsetMinutes * 60_000) : null;
}

/**
 * The instant of a message's Date header (RFC 5322 §3.3 with its obsolete
 * forms, and the ISO form some senders write), independent of the time zone
 * of the computer reading it. Null when the text is no date.
 */
export function parseMessageDate(value: string | undefined): Date | null {
  if (value === undefined) return null;
  // Comments such as "(CET)" say nothing the offset does not.
  const text = value.replace(/\([^()]*\)/g, " ").trim();
  const rfc = DATE_TIME.exec(text);
  if (rfc) {
    const [, day, monthName, year, hour, minute, second, zone] = rfc as unknown as string[];
    return instant(
      [
        fullYear(year as string),
        MONTHS.indexOf((monthName as string).toLowerCase()),
        Number(day),
        Number(hour),
        Number(minute),
        Math.floor(Number(second ?? 0)),
      ],
      zoneOffset(zone ?? ""),
    );
  }
  const iso = ISO_DATE_TIME.exec(text);
  if (iso) {
    const [, year, month, day, hour, minute, second, zone] = iso as unknown as string[];
    return instant(
      [Number(year), Number(month) - 1, Number(day), Number(hour), Number(minute), Number(second ?? 0)],
      zoneOffset(zone ?? ""),
    );
  }
  return null;
}
