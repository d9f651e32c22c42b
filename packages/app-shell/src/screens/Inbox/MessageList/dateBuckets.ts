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
 * The separator a message's date falls under, checked newest first. Older
 * than last month, one bucket per calendar month, labelled in the locale.
 */
export function messageListDateBucket(date: Date, now: Date, weekStart: number, locale?: string): DateBucket {
  const today = midnight(now);
  const yesterday = daysBefore(today, 1);
  const thisWeek = startOfWeek(now, weekStart);
  const lastWeek = daysBefore(thisWeek, 7);
  const thisMonth = new Date(now.getFullYear(), now.getMonth(), 1);
  const lastMonth = new Date(now.getFullYear(), now.getMonth() - 1, 1);
  const time = date.getTime();
  if (time >= today.getTime()) return { key: "today", label: "TODAY" };
  if (time >= yesterday.getTime()) return { key: "yesterday", label: "YESTERDAY" };
  if (time >= thisWeek.getTime()) return { key: "this-week", label: "THIS WEEK" };
  if (time >= lastWeek.getTime()) return { key: "last-week", label: "LAST WEEK" };
  if (time >= thisMonth.getTime()) return { key: "this-month", label: "THIS MONTH" };
  if (time >= lastMonth.getTime()) return { key: "last-month", label: "LAST MONTH" };
  const label = formatDate(date, { month: "long", year: "numeric" }, locale).toLocaleUpperCase(locale);
  return { key: `m-${date.getFullYear()}-${date.getMonth()}`, label };
}
