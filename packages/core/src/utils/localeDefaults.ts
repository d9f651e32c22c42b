import { getCachedDateTimeFormat } from "./dateFormat";

export type Weekday = 0 | 1 | 6;

/** What the operating system's locale says about clocks and weeks. */
export interface LocaleDefaults {
  osHour12(): boolean;
  osFirstWeekday(): Weekday;
}

const SUNDAY_TERRITORIES = new Set(
  (
    "AG AS AU BD BR BS BT BW BZ CA CN CO DM DO ET GT GU HK HN ID IL IN JM JP KE KH KR LA MH MM MO MT MX MZ " +
    "NI NP PA PE PH PK PR PT PY SA SG SV TH TT TW UM US VE VI WS YE ZA ZW"
  ).split(" "),
);
const SATURDAY_TERRITORIES = new Set("AE AF BH DJ DZ EG IQ IR JO KW LY OM QA SD SY".split(" "));

/** The territory of a locale tag: its first later subtag of two letters, upper-cased. */
export function regionOf(locale: string): string {
  const region = locale
    .split(/[-_]/)
    .slice(1)
    .find((subtag) => /^[a-z]{2}$/i.test(subtag));
  return region ? region.toUpperCase() : "";
}

export function firstWeekdayOfTerritory(territory: string): Weekday {
  if (SUNDAY_TERRITORIES.has(territory)) return 0;
  if (SATURDAY_TERRITORIES.has(territory)) return 6;
  return 1;
}

function osHour12FromIntl(): boolean {
  try {
    const options = getCachedDateTimeFormat(undefined, { hour: "numeric" }).resolvedOptions();
    if (typeof options.hour12 === "boolean") return options.hour12;
    if (options.hourCycle) return options.hourCycle === "h11" || options.hourCycle === "h12";
    return true;
  } catch {
    return true;
  }
}

function osFirstWeekdayFromIntl(): Weekday {
  try {
    return firstWeekdayOfTerritory(regionOf(getCachedDateTimeFormat(undefined).resolvedOptions().locale));
  } catch {
    return 1;
  }
}

// The page's locale is fixed for its life, and rows ask on every store change:
// each answer is read from Intl once.
let osHour12: boolean | undefined;
let osFirstWeekday: Weekday | undefined;
const intlLocaleDefaults: LocaleDefaults = {
  osHour12: () => (osHour12 ??= osHour12FromIntl()),
  osFirstWeekday: () => (osFirstWeekday ??= osFirstWeekdayFromIntl()),
};

let localeDefaults: LocaleDefaults = intlLocaleDefaults;

export function registerLocaleDefaults(impl: LocaleDefaults): void {
  localeDefaults = impl;
}

export function getLocaleDefaults(): LocaleDefaults {
  return localeDefaults;
}
