import type { StoredAccount } from "@corvanta/core/models/storedAccount";

import { accountHasGmailMail } from "@corvanta/core/mail/providers";

import { deriveCapabilities } from "../lib/deriveCapabilities";
import type { BootstrappedAccount } from "./bootstrapTypes";

/** Accounts that carry only calendars (and contacts): no mail adapter is built for them. */
export function isCalendarOnlyForRouting(account: StoredAccount): boolean {
  if (account.provider === "dav") return true;
  return account.provider === "google" && !accountHasGmailMail(account);
}

export function hasMailCapability(account: StoredAccount): boolean {
  return deriveCapabilities(account).mail;
}

/** Ready, with an adapter, and mail not switched off. */
export function isMailReady(entry: BootstrappedAccount): boolean {
  return entry.kind === "ready" && entry.adapter !== null && hasMailCapability(entry.account);
}
