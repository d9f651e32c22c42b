import { accountHasGmailMail } from "@corvanta/core/mail/providers";
import { canonicalProvider, type StoredAccount } from "@corvanta/core/models/storedAccount";
import { createLogger } from "@corvanta/core/observability/logger";

export interface AccountCapabilities {
  mail: boolean;
  calendar: boolean;
  contacts: boolean;
}

export type CapabilityAccount = Pick<StoredAccount, "id" | "provider" | "session" | "mailboxConfirmed"> & {
  tokens?: { scope?: string | null } | null;
};

const JMAP_CALENDARS = "urn:ietf:params:jmap:calendars";
const JMAP_CONTACTS = "urn:ietf:params:jmap:contacts";

const log = createLogger("corvanta.capabilities");
// One line per account and advertised set, however often the capabilities are asked for.
const loggedJmapCaps = new Set<string>();

const FIXED: Readonly<Record<string, AccountCapabilities>> = {
  microsoft: { mail: true, calendar: true, contacts: true },
  tuta: { mail: true, calendar: true, contacts: true },
  proton: { mail: true, calendar: false, contacts: false },
  imap: { mail: true, calendar: false, contacts: false },
  dav: { mail: false, calendar: true, contacts: true },
  eds: { mail: false, calendar: true, contacts: false },
};

/** Whole scope tokens only: ".../auth/contacts.readonly" is not ".../auth/contacts". */
const hasScopeEnding = (scopes: string[], suffix: string): boolean =>
  scopes.some((scope) => scope.endsWith(suffix));

const keysOf = (value: unknown): string[] =>
  typeof value === "object" && value !== null && !Array.isArray(value) ? Object.keys(value) : [];

function jmapCapabilities(account: CapabilityAccount, provider: string): AccountCapabilities {
  const session = account.session;
  const topCaps = keysOf(session?.capabilities);
  const accounts = typeof session?.accounts === "object" && session.accounts !== null ? session.accounts : {};
  const accountCaps = [
    ...new Set(
      Object.values(accounts).flatMap((entry) =>
        keysOf((entry as { accountCapabilities?: unknown })?.accountCapabilities),
      ),
    ),
  ];
  const advertised = new Set([...topCaps, ...accountCaps]);
  const calendar = advertised.has(JMAP_CALENDARS);
  const contacts = advertised.has(JMAP_CONTACTS);
  const line =
    `[jmap-caps] acct=${account.id.slice(0, 8)} provider=${provider} hasSession=${session !== null && session !== undefined}` +
    ` topCaps=[${topCaps.join(",")}] acctCaps=[${accountCaps.join(",")}] -> calendar=${calendar} contacts=${contacts}`;
  const key = `${account.id}|${[...advertised].sort().join(",")}`;
  if (!loggedJmapCaps.has(key)) {
    loggedJmapCaps.add(key);
    log.info(line);
  }
  return { mail: true, calendar, contacts };
}

/** Whether an account takes part in mail, calendar and contacts. */
export function deriveCapabilities(account: CapabilityAccount): AccountCapabilities {
  const provider = canonicalProvider(account.provider);
  if (provider === "google") {
    const scopes = (account.tokens?.scope ?? "").split(/\s+/).filter(Boolean);
    return {
      mail: accountHasGmailMail({ ...account, provider }),
      calendar: hasScopeEnding(scopes, "/auth/calendar.events"),
      contacts: hasScopeEnding(scopes, "/auth/contacts"),
    };
  }
  if (provider === "fastmail" || provider === "jmap") return jmapCapabilities(account, provider);
  return FIXED[provider] ?? { mail: false, calendar: false, contacts: false };
}
