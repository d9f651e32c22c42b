import type { PersistedMetaAccount, StoredAccount } from "../../models/storedAccount";
import type { SecretStorage } from "../secretStorage/secretStorage";
import { secretKey } from "./accountSecretNames";

/** An ISO time; a date that is no date reads as the epoch (an expired token), never as a crash. */
export function isoTime(value: Date | string): string {
  const date = value instanceof Date ? value : new Date(value);
  return Number.isNaN(date.getTime()) ? new Date(0).toISOString() : date.toISOString();
}

/** The account without its secrets: what may go into the account row. */
export function stripSecrets(account: StoredAccount | PersistedMetaAccount): PersistedMetaAccount {
  const { tokens, imap, smtp, ...rest } = account;
  const meta: PersistedMetaAccount & { davPass?: string } = {
    ...rest,
    tokens: {
      expiresAt: isoTime(tokens.expiresAt),
      scope: tokens.scope,
      tokenType: tokens.tokenType,
      ...(tokens.source !== undefined ? { source: tokens.source } : {}),
    },
  };
  delete meta.davPass;
  if (imap) meta.imap = { host: imap.host, port: imap.port, secure: imap.secure, user: imap.user };
  if (smtp) {
    meta.smtp = {
      host: smtp.host,
      port: smtp.port,
      secure: smtp.secure,
      ...(smtp.security !== undefined ? { security: smtp.security } : {}),
      user: smtp.user,
    };
  }
  return meta;
}

/** Writes the account's secrets; a failure passes to the caller before anything else is written. */
export async function persistAccountSecrets(account: StoredAccount, storage: SecretStorage): Promise<void> {
  await storage.set(secretKey(account.id, "access"), account.tokens.accessToken ?? "");
  await storage.set(secretKey(account.id, "refresh"), account.tokens.refreshToken ?? "");
  for (const [suffix, pass] of [
    ["imapPass", account.imap?.pass],
    ["smtpPass", account.smtp?.pass],
  ] as const) {
    if (pass) await storage.set(secretKey(account.id, suffix), pass);
    else await storage.remove(secretKey(account.id, suffix));
  }
  // Only ever written here: the DAV screens own its removal.
  if (account.davPass) await storage.set(secretKey(account.id, "davPassword"), account.davPass);
}

/** The account with its secrets read back; absent tokens read as empty texts. */
export async function hydrateAccountSecrets(
  meta: PersistedMetaAccount,
  storage: SecretStorage,
): Promise<StoredAccount> {
  const [access, refresh, imapPass, smtpPass, davPass] = await Promise.all(
    (["access", "refresh", "imapPass", "smtpPass", "davPassword"] as const).map((suffix) =>
      storage.get(secretKey(meta.id, suffix)),
    ),
  );
  const { tokens, imap, smtp, ...rest } = meta;
  const account: StoredAccount = {
    ...rest,
    tokens: {
      ...tokens,
      accessToken: access ?? "",
      refreshToken: refresh ?? "",
      expiresAt: new Date(tokens.expiresAt),
    },
  };
  if (imap) account.imap = { ...imap, pass: imapPass ?? "" };
  if (smtp) account.smtp = { ...smtp, pass: smtpPass ?? "" };
  if (davPass) account.davPass = davPass;
  return account;
}
