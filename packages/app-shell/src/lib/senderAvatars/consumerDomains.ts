/** Free mail of the large providers: a sender there is a person, never a business with a logo. */
export const GOOGLE_CONSUMER_DOMAINS: ReadonlySet<string> = new Set(["gmail.com", "googlemail.com"]);

export const CONSUMER_MAIL_DOMAINS: ReadonlySet<string> = new Set([
  ...GOOGLE_CONSUMER_DOMAINS,
  // Outlook.com and Hotmail
  "outlook.com",
  "hotmail.com",
  "live.com",
  "msn.com",
  "yahoo.com",
  "ymail.com",
  "icloud.com",
  "me.com",
  "mac.com",
  "aol.com",
  "proton.me",
  "protonmail.com",
  "pm.me",
  "tuta.com",
  "fastmail.com",
  "fastmail.fm",
]);
