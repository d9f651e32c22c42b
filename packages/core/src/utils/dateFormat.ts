/** Components that Intl refuses beside "dateStyle" or "timeStyle" ("hour12" is allowed). */
export const INTL_EXPLICIT_COMPONENTS = [
  "weekday",
  "era",
  "year",
  "month",
  "day",
  "dayPeriod",
  "hour",
  "minute",
  "second",
  "fractionalSecondDigits",
  "timeZoneName",
] as const;

type Locale = string | readonly string[] | undefined;

// Building a formatter is far slower than using one, and lists format
// thousands of dates with a handful of option sets.
const cache = new Map<string, Intl.DateTimeFormat>();

function cacheKey(locale: Locale, options: Intl.DateTimeFormatOptions): string {
  const localeKey = locale === undefined ? "" : typeof locale === "string" ? locale : locale.join(",");
  const record = options as Record<string, unknown>;
  const sorted = Object.fromEntries(
    Object.keys(record)
      .sort()
      .map((key) => [key, record[key]]),
  );
  return `${localeKey}|${JSON.stringify(sorted)}`;
}

function refuseMixedStyles(options: Intl.DateTimeFormatOptions): void {
  const record = options as Record<string, unknown>;
  const styles = ["dateStyle", "timeStyle"].filter((name) => record[name] !== undefined);
  if (styles.length === 0) return;
  const components = INTL_EXPLICIT_COMPONENTS.filter((name) => record[name] !== undefined);
  if (components.length === 0) return;
  throw new TypeError(
    `formatDate: ${styles.join(" + ")} cannot be combined with explicit component(s) ${components.join(", ")}` +
      " — Intl.DateTimeFormat throws on this. Spell the date/time out in components instead" +
      " (dateStyle 'medium' is { year: 'numeric', month: 'short', day: 'numeric' }), or drop the components" +
      " and keep the style.",
  );
}

export function getCachedDateTimeFormat(
  locale: Locale,
  options: Intl.DateTimeFormatOptions = {},
): Intl.DateTimeFormat {
  const key = cacheKey(locale, options);
  let format = cache.get(key);
  if (!format) {
    refuseMixedStyles(options);
    format = new Intl.DateTimeFormat(locale as string | string[] | undefined, options);
    cache.set(key, format);
  }
  return format;
}

export function formatDate(
  date: Date | number,
  options: Intl.DateTimeFormatOptions,
  locale?: Locale,
): string {
  return getCachedDateTimeFormat(locale, options).format(date);
}

export function formatDateDefault(date: Date | number): string {
  return formatDate(date, { year: "numeric", month: "short", day: "numeric" });
}
