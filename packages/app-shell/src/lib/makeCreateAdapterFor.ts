import { IMAPAdapter, type ImapLocalEmails, type ImapSyncStateRepo } from "@corvanta/core/adapters/imap";
import type { EmailAdapter } from "@corvanta/core/adapters/emailAdapter";
import { accountHasGmailMail } from "@corvanta/core/mail/providers";
import {
  canonicalProvider,
  type SmtpSecurity,
  type SmtpServerSettings,
  type StoredAccount,
} from "@corvanta/core/models/storedAccount";
import type { CreateAdapterFor } from "@corvanta/core/platform/adapterFactory";
import type { TcpTransportFactory } from "@corvanta/core/platform/nativeTcpTransport";
import type { TokenStore } from "@corvanta/core/platform/tokenStore/tokenStore";

import { AccountLockedError } from "./accountLockedError";

export type SupportedProvider = "google" | "microsoft" | "imap" | "proton" | "jmap" | "fastmail" | "tuta";

export const ALL_SUPPORTED_PROVIDERS: readonly SupportedProvider[] = [
  "google",
  "microsoft",
  "imap",
  "proton",
  "jmap",
  "fastmail",
  "tuta",
];

export interface CreateAdapterDeps {
  /** Asked anew on every call, so a store registered later is seen. */
  getTokenStore: () => TokenStore;
  supportedProviders?: readonly SupportedProvider[];
  createTcpTransport?: TcpTransportFactory;
  getImapSyncStateRepo?: () => ImapSyncStateRepo;
  getEmailRepo?: () => ImapLocalEmails;
}

/** The stored security, else what the older secure flag meant. */
export const smtpSecurityOf = (smtp: Pick<SmtpServerSettings, "secure" | "security">): SmtpSecurity =>
  smtp.security ?? (smtp.secure ? "implicit" : "plain");

const notSupported = (name: string): AccountLockedError =>
  new AccountLockedError(`${name} accounts not supported on this platform`);

function buildImapAdapter(account: StoredAccount, deps: CreateAdapterDeps, supported: boolean): IMAPAdapter {
  const createTransport = deps.createTcpTransport;
  if (!supported || !createTransport) {
    throw new AccountLockedError(`IMAP account ${account.id}: platform has no TCP transport`);
  }
  const imap = account.imap;
  if (!imap) {
    throw new AccountLockedError(
      `IMAP account ${account.id}: missing imap config (vault row predates imapConfig — reconnect to re-enter server settings)`,
    );
  }
  if (!deps.getImapSyncStateRepo || !deps.getEmailRepo) {
    throw new Error("IMAP adapter requires getImapSyncStateRepo + getEmailRepo on CreateAdapterDeps");
  }
  const smtp = account.smtp;
  return new IMAPAdapter({
    host: imap.host,
    port: imap.port,
    secure: imap.secure,
    user: imap.user,
    pass: imap.pass,
    accountId: account.id,
    accountName: account.displayName,
    createTransport,
    senderName: account.senderName,
    openTrackingEnabled: account.openTrackingEnabled,
    ...(account.identities.length > 0 ? { userIdentities: account.identities } : {}),
    syncStateRepo: deps.getImapSyncStateRepo(),
    emailRepo: deps.getEmailRepo(),
    ...(smtp
      ? {
          smtp: {
            host: smtp.host,
            port: smtp.port,
            security: smtpSecurityOf(smtp),
            user: smtp.user,
            pass: smtp.pass,
            createTransport,
          },
        }
      : {}),
  });
}

/**
 * Builds the function that gives each stored account its mail adapter; the first branch that applies
 * decides. The Gmail, Outlook, Proton, Tuta and JMAP adapters are not in this build yet: their accounts
 * lock as on a platform without them (kept, shown locked, never deleted), and each adapter replaces its
 * line here when it arrives.
 */
export function makeCreateAdapterFor(deps: CreateAdapterDeps): CreateAdapterFor {
  const supported = new Set<SupportedProvider>(deps.supportedProviders ?? ALL_SUPPORTED_PROVIDERS);

  return async (account: StoredAccount): Promise<EmailAdapter> => {
    const provider = canonicalProvider(account.provider);
    if (accountHasGmailMail({ ...account, provider })) throw notSupported("Google");
    if (provider === "microsoft") throw notSupported("Microsoft");
    if (provider === "imap") return buildImapAdapter(account, deps, supported.has("imap"));
    if (provider === "proton") throw notSupported("Proton");
    if (provider === "tuta") throw notSupported("Tuta");
    if (provider === "dav") {
      throw new AccountLockedError(
        `DAV accounts are calendar/contacts-only and have no mail adapter (${account.id})`,
      );
    }
    if (provider === "eds") {
      throw new AccountLockedError(`EDS accounts are calendar-only and have no mail adapter (${account.id})`);
    }
    // Fastmail, generic JMAP and any other provider value.
    throw notSupported("JMAP");
  };
}
