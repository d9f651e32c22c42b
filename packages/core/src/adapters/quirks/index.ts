/** Behaviour of a mail server that its capabilities do not tell. */
export interface ServerQuirks {
  /** Never use QRESYNC, even when the server advertises it. */
  disableQresync: boolean;
  /** Hide the all-mail and archive folders of label-style servers. */
  skipAllMailFolder: boolean;
}

export type QuirksProvider = "icloud" | "yahoo" | "fastmail" | "gmail" | "microsoft" | "proton" | "unknown";

/** The mail domains of each provider, first match wins. */
const PROVIDER_DOMAINS: ReadonlyArray<readonly [QuirksProvider, readonly string[]]> = [
  ["icloud", ["icloud.com", "me.com", "mac.com"]],
  ["yahoo", ["yahoo.com", "yahoo.co.jp", "aol.com"]],
  ["fastmail", ["fastmail.com", "fastmail.fm", "messagingengine.com"]],
  ["gmail", ["gmail.com", "googlemail.com", "google.com"]],
  ["microsoft", ["outlook.com", "office365.com", "hotmail.com", "live.com", "microsoft.com"]],
  ["proton", ["proton.me", "protonmail.com", "protonmail.ch"]],
];

const NONE: ServerQuirks = { disableQresync: false, skipAllMailFolder: false };

const QUIRKS: Record<QuirksProvider, ServerQuirks> = {
  icloud: { disableQresync: true, skipAllMailFolder: true },
  fastmail: { disableQresync: false, skipAllMailFolder: true },
  gmail: { disableQresync: false, skipAllMailFolder: true },
  proton: { disableQresync: false, skipAllMailFolder: true },
  yahoo: NONE,
  microsoft: NONE,
  unknown: NONE,
};

/** The provider whose domain the host is, or ends in after a dot; any case. */
export function providerFromHost(host: string): QuirksProvider {
  const name = host.trim().toLowerCase().replace(/\.$/, "");
  for (const [provider, domains] of PROVIDER_DOMAINS) {
    if (domains.some((domain) => name === domain || name.endsWith(`.${domain}`))) return provider;
  }
  return "unknown";
}

export function quirksFor(provider: QuirksProvider): ServerQuirks {
  return { ...QUIRKS[provider] };
}
