// Fixed English abbreviations: the list column is narrow and its width must
// not depend on the locale's month names.
const WEEKDAYS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"];
const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];
const DAY_MS = 86_400_000;

function startOfDay(date: Date): number {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate()).getTime();
}

function clock(date: Date, hour12: boolean): string {
  const minutes = String(date.getMinutes()).padStart(2, "0");
  const hours = date.getHours();
  if (!hour12) return `${String(hours).padStart(2, "0")}:${minutes}`;
  return `${hours % 12 === 0 ? 12 : hours % 12}:${minutes} ${hours < 12 ? "AM" : "PM"}`;
}

/** The date of a thread row: a time today, a weekday this week, else the day. */
export function formatThreadDate(date: Date, now: Date, hour12: boolean): string {
  // Rounded, so a daylight-saving day of 23 or 25 hours still counts as one.
  const daysAgo = Math.round((startOfDay(now) - startOfDay(date)) / DAY_MS);
  if (daysAgo === 0) return clock(date, hour12);
  if (daysAgo >= 1 && daysAgo <= 6) return `${WEEKDAYS[date.getDay()]} ${clock(date, hour12)}`;
  const day = `${MONTHS[date.getMonth()]} ${date.getDate()}`;
  return date.getFullYear() === now.getFullYear() ? day : `${day}, ${date.getFullYear()}`;
}
