export const PROVIDERS = [
  "google",
  "microsoft",
  "fastmail",
  "jmap",
  "imap",
  "proton",
  "tuta",
  "dav",
  "eds",
] as const;

/** An account's provider. "dav" and "eds" accounts carry calendars and contacts only. */
export type Provider = (typeof PROVIDERS)[number];

/** Providers whose accounts never get a mail adapter. */
export const NON_MAIL_PROVIDERS: ReadonlySet<Provider> = new Set(["dav", "eds"]);
