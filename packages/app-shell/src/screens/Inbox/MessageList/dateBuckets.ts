import { formatDate } from "@corvanta/core/utils/dateFormat";

export interface DateBucket {
  key: string;
  label: string;
}

function midnight(date: Date): Date {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate());
}

function daysBefore(date: Date, days: number): Date {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate() - days);
}

/** Midnight of the first day of `now`'s week, weeks starting on `weekStart` (0 = Sunday). */
export function startOfWeek(now: Date, weekStart: number): Date {
  const offset = (now.getDay() - weekStart + 7) % 7;
  return daysBefore(midnight(now), offset);
}

/**
 * The separators of one list build: the boundaries are worked out once for
 * `now`, and each older month's label once, so a long list pays a few
 * comparisons a row.
 */
export function createDateBucketer(
  now: Date,
  weekStart: number,
  locale?: string,
): (date: Date) => DateBucket {
  const today = midnight(now);
  const thisWeek = startOfWeek(now, weekStart);
  const recent: [number, DateBucket][] = [
    [today.getTime(), { key: "today", label: "TODAY" }],
    [daysBefore(today, 1).getTime(), { key: "yesterday", label: "YESTERDAY" }],
    [thisWeek.getTime(), { key: "this-week", label: "THIS WEEK" }],
    [daysBefore(thisWeek, 7).getTime(), { key: "last-week", label: "LAST WEEK" }],
    [new Date(now.getFullYear(), now.getMonth(), 1).getTime(), { key: "this-month", label: "THIS MONTH" }],
    [
      new Date(now.getFullYear(), now.getMonth() - 1, 1).getTime(),
      { key: "last-month", label: "LAST MONTH" },
    ],
  ];
  const months = new Map<string, DateBucket>();
  return (date) => {
    const time = date.getTime();
    for (const [since, bucket] of recent) if (time >= since) return bucket;
    const key = `m-${date.getFullYear()}-${date.getMonth()}`;
    let bucket = months.get(key);
    if (!bucket) {
      const label = formatDate(date, { month: "long", year: "numeric" }, locale).toLocaleUpperCase(locale);
      months.set(key, (bucket = { key, label }));
    }
    return bucket;
  };
}

/**
 * The separator a message's date falls under, checked newest first. Older
 * than last month, one bucket per calendar month, labelled in the locale.
 */
export function messageListDateBucket(date: Date, now: Date, weekStart: number, locale?: string): DateBucket {
  return createDateBucketer(now, weekStart, locale)(date);
}
