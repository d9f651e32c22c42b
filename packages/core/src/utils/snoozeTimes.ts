/** Snooze presets: times are minutes since local midnight, days 0 (Sunday) to 6. */
export interface SnoozeTimes {
  laterToday: number;
  tonight: number;
  tomorrowMorning: number;
  weekendDay: number;
  weekend: number;
  nextWeekDay: number;
  nextWeek: number;
}

export const DEFAULT_SNOOZE_TIMES: Readonly<SnoozeTimes> = Object.freeze({
  laterToday: 1080,
  tonight: 1140,
  tomorrowMorning: 480,
  weekendDay: 6,
  weekend: 480,
  nextWeekDay: 1,
  nextWeek: 480,
});

const LAST_MINUTE = 1439;
const LAST_WEEKDAY = 6;
const LIMITS: Record<keyof SnoozeTimes, number> = {
  laterToday: LAST_MINUTE,
  tonight: LAST_MINUTE,
  tomorrowMorning: LAST_MINUTE,
  weekendDay: LAST_WEEKDAY,
  weekend: LAST_MINUTE,
  nextWeekDay: LAST_WEEKDAY,
  nextWeek: LAST_MINUTE,
};
const FIELDS = Object.keys(LIMITS) as Array<keyof SnoozeTimes>;

/** Reads stored presets field by field; a bad field falls back to its default. */
export function asSnoozeTimes(value: unknown): SnoozeTimes | null {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return null;
  const record = value as Record<string, unknown>;
  const times = { ...DEFAULT_SNOOZE_TIMES };
  for (const field of FIELDS) {
    const candidate = record[field];
    if (Number.isInteger(candidate) && (candidate as number) >= 0 && (candidate as number) <= LIMITS[field]) {
      times[field] = candidate as number;
    }
  }
  return times;
}

export function isDefaultSnoozeTimes(times: SnoozeTimes): boolean {
  return FIELDS.every((field) => times[field] === DEFAULT_SNOOZE_TIMES[field]);
}
