// Builds the date formatters the first inbox page asks for, then says so.
// The locale's calendar and time zone data it loads on the way stays loaded
// for every thread of the page.
const FIRST_SCREEN_FORMATS: readonly Intl.DateTimeFormatOptions[] = [
  {},
  { hour: "numeric" },
  { hour: "numeric", minute: "2-digit" },
  { weekday: "short" },
  { month: "short", day: "numeric" },
  { month: "short", day: "numeric", year: "numeric" },
];

for (const options of FIRST_SCREEN_FORMATS) new Intl.DateTimeFormat(undefined, options).format(0);
postMessage("warm");
