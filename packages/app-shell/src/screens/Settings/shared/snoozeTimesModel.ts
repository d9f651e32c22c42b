import type { SnoozeTimes } from "@corvanta/core/utils/snoozeTimes";

const DAY_MINUTES = 1440;
export const SNOOZE_STEP_MINUTES = 15;
export const WEEKDAY_CHIPS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"] as const;

const pad = (value: number) => String(value).padStart(2, "0");

/** "19:00" on a 24-hour clock, "7:00 PM" on a 12-hour one (12 for midnight and noon). */
export function formatMinuteOfDay(minuteOfDay: number, hour12: boolean): string {
  const minute = ((minuteOfDay % DAY_MINUTES) + DAY_MINUTES) % DAY_MINUTES;
  const hours = Math.floor(minute / 60);
  const minutes = pad(minute % 60);
  if (!hour12) return `${pad(hours)}:${minutes}`;
  return `${hours % 12 === 0 ? 12 : hours % 12}:${minutes} ${hours < 12 ? "AM" : "PM"}`;
}

/** One 15-minute step earlier (-1) or later (+1), wrapping around midnight. */
export function stepMinuteOfDay(minuteOfDay: number, direction: 1 | -1): number {
  return (((minuteOfDay + direction * SNOOZE_STEP_MINUTES) % DAY_MINUTES) + DAY_MINUTES) % DAY_MINUTES;
}

/** The weekday numbers in the order of a week that starts on `weekStart`. */
export function weekdaysFrom(weekStart: number): number[] {
  return Array.from({ length: 7 }, (_, index) => (weekStart + index) % 7);
}

export type SnoozeTimeField = "laterToday" | "tonight" | "tomorrowMorning" | "weekend" | "nextWeek";
export type SnoozeDayField = "weekendDay" | "nextWeekDay";

export interface SnoozeEditorRow {
  label: string;
  time: SnoozeTimeField;
  day?: SnoozeDayField;
  description?: string;
}

export const SNOOZE_EDITOR_ROWS: readonly SnoozeEditorRow[] = [
  { label: "Later today", time: "laterToday" },
  { label: "Tonight", time: "tonight" },
  { label: "Tomorrow morning", time: "tomorrowMorning" },
  {
    label: "This weekend",
    time: "weekend",
    day: "weekendDay",
    description: "The day your weekend starts, and when to wake the message.",
  },
  {
    label: "Next week",
    time: "nextWeek",
    day: "nextWeekDay",
    description: "The day your week starts, and when to wake the message.",
  },
];

/** The whole set with one field changed. */
export function withSnoozeField(
  times: SnoozeTimes,
  field: SnoozeTimeField | SnoozeDayField,
  value: number,
): SnoozeTimes {
  return { ...times, [field]: value };
}
