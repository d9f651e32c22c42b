import { AdapterError } from "../../adapterError";
import { SmtpError } from "../../smtp";

const ICLOUD_SUBMISSION_DOMAIN = /(^|\.)mail\.me\.com$/i;
const ICLOUD_MAIL_HOST = /(^|\.)(icloud|me|mac)\.com$/i;
const SENDER_REFUSED = /sender[\s\S]*not allowed|not authorized|not permitted/i;
const AUTH_REFUSED = /authentication\s+(failed|required)/i;

function isICloudHost(host: string): boolean {
  return ICLOUD_SUBMISSION_DOMAIN.test(host) || ICLOUD_MAIL_HOST.test(host);
}

function senderRefusedText(smtpHost: string, envelopeSender: string): string {
  if (isICloudHost(smtpHost)) {
    return (
      `iCloud rejected the sender "${envelopeSender}". Either the Hide My Email alias isn't enabled for sending ` +
      "in iCloud Mail web settings, or this address isn't a verified iCloud+ custom-domain address. " +
      'Open iCloud Mail on the web, go to Settings, section "Send from", and confirm the alias is active there.'
    );
  }
  return `${smtpHost} rejected the sender "${envelopeSender}". The address may not be authorized to send from this account.`;
}

const ICLOUD_PASSWORD_REVOKED =
  "iCloud rejected the app-specific password. This usually means it was revoked — Apple revokes all " +
  "app-specific passwords when you change your Apple ID password or toggle two-factor auth. " +
  "Generate a new app-specific password at appleid.apple.com and reconnect this account.";

/**
 * A submission failure the user can act on, as an auth error so the account's
 * reconnect prompt shows: a refused sender, or iCloud refusing the password.
 * Anything else passes unchanged.
 */
export function mapSubmissionError(error: unknown, smtpHost: string, envelopeSender: string): unknown {
  if (!(error instanceof SmtpError)) return error;
  const options = { cause: error, provider: "imap" };
  if (error.code === 554 && SENDER_REFUSED.test(error.message)) {
    return new AdapterError("auth", senderRefusedText(smtpHost, envelopeSender), options);
  }
  if (ICLOUD_SUBMISSION_DOMAIN.test(smtpHost) && (error.code === 535 || AUTH_REFUSED.test(error.message))) {
    return new AdapterError("auth", ICLOUD_PASSWORD_REVOKED, options);
  }
  return error;
}
