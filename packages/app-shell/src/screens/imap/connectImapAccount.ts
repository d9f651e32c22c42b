import type { EmailAdapter } from "@corvanta/core/adapters/emailAdapter";
import { placeholderCredentials } from "@corvanta/core/models/credentials";
import type { StoredAccount, StoredIdentity } from "@corvanta/core/models/storedAccount";
import { createLogger } from "@corvanta/core/observability/logger";
import {
  isRegistryConflict,
  registerAccountWithBackend,
} from "@corvanta/core/platform/backend/accountRegistry";
import {
  coarseConnectReason,
  reportAccountConnectFailed,
} from "@corvanta/core/platform/backend/connectFailureReport";
import { loadSessionToken } from "@corvanta/core/platform/backend/sessionToken";
import type { TokenStore } from "@corvanta/core/platform/tokenStore/tokenStore";
import { generateRandomString } from "@corvanta/core/utils/randomString";
import { withTimeout } from "@corvanta/core/utils/withTimeout";

import { connectFailureMessage, isTimeout, type ImapConnectSettings } from "./imapFormRules";

const log = createLogger("corvanta.imap.add");

const CONNECT_DEADLINE_MS = 30_000;
const MAILBOXES_DEADLINE_MS = 20_000;
const TOKEN_LIFETIME_MS = 365 * 24 * 60 * 60 * 1000;

export interface ImapConnectDeps {
  createAdapter: (account: StoredAccount) => Promise<EmailAdapter>;
  tokenStore: () => TokenStore;
  resolveLabel: (email: string) => Promise<string>;
  sessionToken?: () => Promise<string | null>;
  registerAccount?: typeof registerAccountWithBackend;
  reportFailure?: typeof reportAccountConnectFailed;
  now?: () => number;
}

export type ImapConnectOutcome =
  { ok: true; account: StoredAccount; adapter: EmailAdapter } | { ok: false; message: string };

function draftAccount(
  id: string,
  label: string,
  settings: ImapConnectSettings,
  nowMs: number,
): StoredAccount {
  // No sender name until the user sets one: mail goes out from the bare address.
  const primary: StoredIdentity = {
    id: `${id}:primary`,
    accountId: id,
    email: settings.email,
    displayName: "",
    isPrimary: true,
  };
  return {
    id,
    provider: "imap",
    displayName: label,
    email: settings.email,
    identities: [primary],
    tokens: {
      accessToken: "",
      refreshToken: "",
      expiresAt: new Date(nowMs + TOKEN_LIFETIME_MS),
      scope: "",
      tokenType: "imap",
    },
    session: null,
    imap: {
      host: settings.imapHost,
      port: settings.imapPort,
      secure: settings.useTls,
      user: settings.login,
      pass: settings.password,
    },
    smtp: {
      host: settings.smtpHost,
      port: settings.smtpPort,
      secure: true,
      security: settings.smtpSecurity,
      user: settings.login,
      pass: settings.password,
    },
  };
}

async function identitiesOf(adapter: EmailAdapter, fallback: StoredIdentity[]): Promise<StoredIdentity[]> {
  try {
    const found = await adapter.getIdentities();
    if (found.length > 0) {
      return found.map(
        ({ id, accountId, email, displayName, isPrimary, replyTo, signature, providerData }) => ({
          id,
          accountId,
          email,
          displayName,
          isPrimary,
          ...(replyTo !== undefined && { replyTo }),
          ...(signature !== undefined && { signature }),
          ...(providerData !== undefined && { providerData }),
        }),
      );
    }
    log.warn("[AddAccount] getIdentities failed, using single default:", "empty list");
  } catch (error) {
    log.warn("[AddAccount] getIdentities failed, using single default:", error);
  }
  return fallback;
}

class RegistrationRefused extends Error {}

/**
 * Registers a new account with the backend when a session exists. Only a
 * conflict of the registry stops the add: without a session, or with the
 * backend away, the account stays on this device until a later sign-in claims it.
 */
async function registerIfSignedIn(account: StoredAccount, deps: ImapConnectDeps): Promise<void> {
  const sessionToken = await (deps.sessionToken ?? loadSessionToken)().catch(() => null);
  if (!sessionToken) return;
  try {
    await (deps.registerAccount ?? registerAccountWithBackend)(
      { accountId: account.id, provider: "imap", email: account.email },
      sessionToken,
    );
  } catch (error) {
    if (isRegistryConflict(error)) {
      throw new RegistrationRefused(
        `[ImapCredentials] backend rejected account registration (${error.code}): ${error.message}`,
      );
    }
    log.warn("[ImapCredentials] account registration deferred; the account stays on this device:", error);
  }
}

/**
 * Proves the settings by logging in and listing the mailboxes, then stores the
 * account. Nothing is stored unless every step succeeds.
 */
export async function connectImapAccount(
  settings: ImapConnectSettings,
  existingAccountId: string | undefined,
  deps: ImapConnectDeps,
): Promise<ImapConnectOutcome> {
  const { imapHost, imapPort, useTls: secure } = settings;
  log.info("IMAP add attempt", { imapHost, imapPort, secure });
  const id = existingAccountId ?? generateRandomString(32);
  let adapter: EmailAdapter | null = null;
  try {
    const label = await deps.resolveLabel(settings.email);
    const draft = draftAccount(id, label, settings, (deps.now ?? Date.now)());
    adapter = await deps.createAdapter(draft);
    const connecting = adapter;
    await withTimeout(connecting.connect(placeholderCredentials()), CONNECT_DEADLINE_MS, "IMAP connect");
    const mailboxes = await withTimeout(
      connecting.getMailboxes(),
      MAILBOXES_DEADLINE_MS,
      "IMAP getMailboxes",
    );
    if (mailboxes.length === 0) throw new Error("Connected but no mailboxes found");
    const account: StoredAccount = { ...draft, identities: await identitiesOf(connecting, draft.identities) };
    if (existingAccountId === undefined) await registerIfSignedIn(account, deps);
    await deps.tokenStore().save(account);
    return { ok: true, account, adapter: connecting };
  } catch (error) {
    await adapter?.disconnect().catch(() => undefined);
    const timedOut = isTimeout(error);
    const message = error instanceof Error ? error.message : String(error);
    log.warn("IMAP add failed", { imapHost, imapPort, secure, timedOut, message });
    void (deps.reportFailure ?? reportAccountConnectFailed)("imap", coarseConnectReason(error));
    return { ok: false, message: connectFailureMessage(error, settings) };
  }
}
