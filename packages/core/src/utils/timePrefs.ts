import { getLocaleDefaults, type Weekday } from "./localeDefaults";

export type TimeFormatPref = "auto" | "12h" | "24h";
export type WeekStartPref = "auto" | "sunday" | "monday" | "saturday";
export interface ResolvedTimePrefs {
  hour12: boolean;
  weekStart: Weekday;
}

const TIME_FORMATS: readonly TimeFormatPref[] = ["auto", "12h", "24h"];
const WEEK_STARTS: readonly WeekStartPref[] = ["auto", "sunday", "monday", "saturday"];
const WEEKDAY_OF: Record<Exclude<WeekStartPref, "auto">, Weekday> = { sunday: 0, monday: 1, saturday: 6 };

// Read by modules outside the component tree; a settings-store subscription
// keeps it current.
let snapshot: ResolvedTimePrefs = { hour12: true, weekStart: 0 };

export function resolveHour12(pref: TimeFormatPref): boolean {
  if (pref === "12h") return true;
  if (pref === "24h") return false;
  return getLocaleDefaults().osHour12();
}

export function resolveWeekStart(pref: WeekStartPref): Weekday {
  return pref === "auto" ? getLocaleDefaults().osFirstWeekday() : WEEKDAY_OF[pref];
}

export function resolveTimePrefs(time: TimeFormatPref, week: WeekStartPref): ResolvedTimePrefs {
  return { hour12: resolveHour12(time), weekStart: resolveWeekStart(week) };
}

export function setResolvedTimePrefs(prefs: ResolvedTimePrefs): void {
  snapshot = { ...prefs };
}

export function getResolvedTimePrefs(): ResolvedTimePrefs {
  return snapshot;
}

export function asTimeFormatPref(value: unknown): TimeFormatPref | null {
  return TIME_FORMATS.find((pref) => pref === value) ?? null;
}

export function asWeekStartPref(value: unknown): WeekStartPref | null {
  return WEEK_STARTS.find((pref) => pref === value) ?? null;
}
