import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { quietSlot } from "@corvanta/core/platform/serviceRegistry";

import type { BootstrappedAccount } from "./bootstrapTypes";

const GMAIL_SCOPE = "https://mail.google.com/";

/** Accounts that carry only calendars (and contacts): no mail adapter is built for them. */
export function isCalendarOnlyForRouting(account: StoredAccount): boolean {
  if (account.provider === "dav") return true;
  if (account.provider !== "google") return false;
  const hasGmailScope = account.tokens.scope.split(/\s+/).includes(GMAIL_SCOPE);
  return !hasGmailScope && account.mailboxConfirmed !== true;
}

/** Whether an account's capabilities switch mail off; the adapter factory registers the real rule. */
export type MailCapabilityProbe = (account: StoredAccount) => boolean;

const mailProbe = quietSlot<MailCapabilityProbe>("registerMailCapabilityProbe", (account) => {
  return !isCalendarOnlyForRouting(account);
});

export const registerMailCapabilityProbe = mailProbe.register;

export function hasMailCapability(account: StoredAccount): boolean {
  return mailProbe.get()(account);
}

/** Ready, with an adapter, and mail not switched off. */
export function isMailReady(entry: BootstrappedAccount): boolean {
  return entry.kind === "ready" && entry.adapter !== null && hasMailCapability(entry.account);
}
