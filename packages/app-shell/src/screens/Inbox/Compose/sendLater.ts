/** One choice of the send-later menu. */
export interface SendLaterPreset {
  label: string;
  at: Date;
}

const MONDAY = 1;

function atNine(day: Date): Date {
  const at = new Date(day);
  at.setHours(9, 0, 0, 0);
  return at;
}

/** "In 1 hour", "In 4 hours", "Tomorrow morning" (09:00), "Monday morning" (the next Monday, a week on when today is one). */
export function sendLaterPresets(now: Date): SendLaterPreset[] {
  const tomorrow = new Date(now);
  tomorrow.setDate(now.getDate() + 1);
  const monday = new Date(now);
  monday.setDate(now.getDate() + ((MONDAY - now.getDay() + 7) % 7 || 7));
  return [
    { label: "In 1 hour", at: new Date(now.getTime() + 3_600_000) },
    { label: "In 4 hours", at: new Date(now.getTime() + 4 * 3_600_000) },
    { label: "Tomorrow morning", at: atNine(tomorrow) },
    { label: "Monday morning", at: atNine(monday) },
  ];
}

const sameDay = (a: Date, b: Date) =>
  a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();

/** "14:05" today, "tomorrow at 09:00", else "Mon, Dec 21 at 09:00" in the user's locale. */
export function scheduledLabel(at: Date, now: Date, locale?: string): string {
  const time = at.toLocaleTimeString(locale, { hour: "2-digit", minute: "2-digit" });
  if (sameDay(at, now)) return time;
  const tomorrow = new Date(now);
  tomorrow.setDate(now.getDate() + 1);
  if (sameDay(at, tomorrow)) return `tomorrow at ${time}`;
  const day = at.toLocaleDateString(locale, { weekday: "short", month: "short", day: "numeric" });
  return `${day} at ${time}`;
}
