import type { SnoozeTimes } from "./snoozeTimes";
import { getResolvedTimePrefs } from "./timePrefs";

export type SnoozePresetId = "later-today" | "tonight" | "tomorrow-morning" | "this-weekend" | "next-week";

export interface SnoozePreset {
  id: SnoozePresetId;
  label: string;
  /** The wake time for `now`, or null when the preset does not apply now. */
  resolve(now: Date): Date | null;
}

const WEEKDAYS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"] as const;
const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"] as const;
const WEEK_MS = 7 * 24 * 60 * 60 * 1000;

// Built from calendar fields rather than by adding milliseconds, so the wall
// clock holds across a daylight-saving change.
function atMinute(now: Date, dayOffset: number, minute: number): Date {
  return new Date(
    now.getFullYear(),
    now.getMonth(),
    now.getDate() + dayOffset,
    Math.floor(minute / 60),
    minute % 60,
  );
}

function laterThan(now: Date, wake: Date): Date | null {
  return wake.getTime() > now.getTime() ? wake : null;
}

/** Days from today to the next `weekday` strictly after today (7 when today is that day). */
function daysUntilNext(now: Date, weekday: number): number {
  const ahead = (weekday - now.getDay() + 7) % 7;
  return ahead === 0 ? 7 : ahead;
}

export function buildSnoozePresets(times: SnoozeTimes): SnoozePreset[] {
  return [
    {
      id: "later-today",
      label: "Later today",
      resolve: (now) => laterThan(now, atMinute(now, 0, times.laterToday)),
    },
    {
      id: "tonight",
      label: "Tonight",
      resolve: (now) => laterThan(now, atMinute(now, 0, times.tonight)),
    },
    {
      id: "tomorrow-morning",
      label: "Tomorrow morning",
      resolve: (now) => atMinute(now, 1, times.tomorrowMorning),
    },
    {
      id: "this-weekend",
      label: "This weekend",
      resolve: (now) => laterThan(now, atMinute(now, daysUntilNext(now, times.weekendDay), times.weekend)),
    },
    {
      id: "next-week",
      label: "Next week",
      resolve: (now) => laterThan(now, atMinute(now, daysUntilNext(now, times.nextWeekDay), times.nextWeek)),
    },
  ];
}

function formatClock(wake: Date, hour12: boolean): string {
  const hours = wake.getHours();
  const minutes = wake.getMinutes();
  const mm = String(minutes).padStart(2, "0");
  if (!hour12) return `${String(hours).padStart(2, "0")}:${mm}`;
  const hour = hours % 12 === 0 ? 12 : hours % 12;
  const suffix = hours >= 12 ? "pm" : "am";
  return minutes === 0 ? `${hour}${suffix}` : `${hour}:${mm}${suffix}`;
}

function sameCalendarDay(a: Date, b: Date): boolean {
  return a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();
}

/** A short wake-time label: "18:00", "Mon 8am", "Jan 26 08:00". */
export function formatWakeTime(wake: Date, now: Date = new Date()): string {
  const clock = formatClock(wake, getResolvedTimePrefs().hour12);
  if (sameCalendarDay(wake, now)) return clock;
  if (wake.getTime() - now.getTime() < WEEK_MS) return `${WEEKDAYS[wake.getDay()]} ${clock}`;
  return `${MONTHS[wake.getMonth()]} ${wake.getDate()} ${clock}`;
}

/** The menu text of a preset that applies: label, two blanks, a middle dot, two blanks, the wake time. */
export function snoozeMenuLabel(preset: SnoozePreset, wake: Date, now: Date = new Date()): string {
  return `${preset.label}  ·  ${formatWakeTime(wake, now)}`;
}
