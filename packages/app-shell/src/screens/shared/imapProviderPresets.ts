export interface ImapProviderPreset {
  label: string;
  imapHost: string;
  imapPort: number;
  smtpHost: string;
  smtpPort: number;
  smtpSecurity: "implicit" | "starttls";
  /** Present when the provider refuses the account password over IMAP. */
  appPassword?: { note: string; url: string };
}

const appPasswordNote = (provider: string): string =>
  `${provider} requires an app password — your normal ${provider} password will NOT work for IMAP. ` +
  `Generate one under ${provider} Account Security → "Generate app password" and paste it here.`;

const YAHOO: ImapProviderPreset = {
  label: "Yahoo",
  imapHost: "imap.mail.yahoo.com",
  imapPort: 993,
  smtpHost: "smtp.mail.yahoo.com",
  smtpPort: 465,
  smtpSecurity: "implicit",
  appPassword: {
    note: appPasswordNote("Yahoo"),
    url: "https://login.yahoo.com/account/security/app-passwords",
  },
};

const AOL: ImapProviderPreset = {
  label: "AOL",
  imapHost: "imap.aol.com",
  imapPort: 993,
  smtpHost: "smtp.aol.com",
  smtpPort: 465,
  smtpSecurity: "implicit",
  appPassword: { note: appPasswordNote("AOL"), url: "https://login.aol.com/account/security/app-passwords" },
};

const GMAIL: ImapProviderPreset = {
  label: "Gmail",
  imapHost: "imap.gmail.com",
  imapPort: 993,
  smtpHost: "smtp.gmail.com",
  smtpPort: 465,
  smtpSecurity: "implicit",
  appPassword: {
    note:
      "Gmail requires an app password for IMAP — your normal Google password will NOT work. " +
      "Turn on 2-Step Verification, then create an app password at Google Account → Security → App passwords.",
    url: "https://myaccount.google.com/apppasswords",
  },
};

const GMX: ImapProviderPreset = {
  label: "GMX",
  imapHost: "imap.gmx.com",
  imapPort: 993,
  smtpHost: "mail.gmx.com",
  smtpPort: 465,
  smtpSecurity: "implicit",
};

const ZOHO: ImapProviderPreset = {
  label: "Zoho Mail",
  imapHost: "imap.zoho.com",
  imapPort: 993,
  smtpHost: "smtp.zoho.com",
  smtpPort: 465,
  smtpSecurity: "implicit",
};

const PRESET_BY_DOMAIN: ReadonlyMap<string, ImapProviderPreset> = new Map([
  ["yahoo.com", YAHOO],
  ["ymail.com", YAHOO],
  ["rocketmail.com", YAHOO],
  ["aol.com", AOL],
  ["aim.com", AOL],
  ["gmail.com", GMAIL],
  ["googlemail.com", GMAIL],
  ["gmx.com", GMX],
  ["gmx.de", GMX],
  ["gmx.net", GMX],
  ["zoho.com", ZOHO],
  ["zohomail.com", ZOHO],
]);

/** Server settings for the few providers whose hosts cannot be guessed from the address. */
export function imapPresetForEmail(email: string): ImapProviderPreset | null {
  const at = email.lastIndexOf("@");
  if (at < 0) return null;
  const domain = email
    .slice(at + 1)
    .trim()
    .toLowerCase();
  if (!domain) return null;
  const exact = PRESET_BY_DOMAIN.get(domain);
  if (exact) return exact;
  // Yahoo's regional domains: yahoo.co.uk, yahoo.fr, yahoo.com.au ...
  return domain === "yahoo" || domain.startsWith("yahoo.") ? YAHOO : null;
}

const ICLOUD_DOMAINS = ["icloud.com", "me.com", "mac.com"];

/** Whether the address is an iCloud mailbox, which has a form of its own for calendars and contacts. */
export function isIcloudAddress(email: string): boolean {
  const lower = email.trim().toLowerCase();
  return ICLOUD_DOMAINS.some((domain) => lower.endsWith(`@${domain}`));
}
