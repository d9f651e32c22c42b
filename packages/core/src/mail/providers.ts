const LEGACY_PROVIDERS: Readonly<Record<string, string>> = { gmail: "google", "google-auto": "google" };
// Deleting in these means moving to Trash: the granted Gmail scope cannot
// destroy messages, and Tuta has no purge.
const NO_PURGE = new Set(["google", "tuta"]);
const GMAIL_MODIFY_SCOPE = "https://www.googleapis.com/auth/gmail.modify";

/** A provider id as read from storage or the wire, with legacy names folded. */
export function canonicalizeProvider(provider: string): string {
  return LEGACY_PROVIDERS[provider] ?? provider;
}

export function providerCanPurge(provider: string): boolean {
  return !NO_PURGE.has(canonicalizeProvider(provider));
}

/** The granted scopes include write access to Gmail. */
export function hasGmailScopes(scope: string | null | undefined): boolean {
  return (scope ?? "").split(/\s+/).includes(GMAIL_MODIFY_SCOPE);
}

export interface GmailProbeAccount {
  provider: string;
  tokens?: { scope?: string | null } | null;
  /** Absent counts as confirmed. */
  mailboxConfirmed?: boolean;
}

/** A Google account with mail, as opposed to one signed in for calendars and contacts only. */
export function accountHasGmailMail(account: GmailProbeAccount): boolean {
  return (
    canonicalizeProvider(account.provider) === "google" &&
    hasGmailScopes(account.tokens?.scope) &&
    account.mailboxConfirmed !== false
  );
}
