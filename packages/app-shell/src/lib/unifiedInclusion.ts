import type { Mailbox, MailboxRole } from "@corvanta/core/models/mailbox";

import type { ConnectedAccount } from "../stores/inbox/accountTypes";
import { unifiedScopeIds } from "./unifiedViews";

type EligibilityFacts = Pick<ConnectedAccount, "capabilities" | "locked">;

/** Whether the unified inbox, its menu and the last-account guard count this account. */
export function isUnifiedEligibleAccount(entry: EligibilityFacts): boolean {
  if (entry.capabilities.mail === false) return false;
  return entry.capabilities.mail === true || entry.locked === true;
}

export function mailAccountsForUnified<E extends EligibilityFacts>(accounts: readonly E[]): E[] {
  return accounts.filter(isUnifiedEligibleAccount);
}

export function isIncludedInUnified(accountId: string, excluded: ReadonlySet<string>): boolean {
  return !excluded.has(accountId);
}

export const includedUnifiedAccountIds = unifiedScopeIds;

/** Excluding is allowed while another account stays included; re-including always is. */
export function canExcludeFromUnified(
  mailAccountIds: readonly string[],
  excluded: ReadonlySet<string>,
  accountId: string,
): boolean {
  if (excluded.has(accountId)) return true;
  return includedUnifiedAccountIds(mailAccountIds, excluded).length > 1;
}

/** The unread sum over the mailboxes of `role`, leaving out the excluded accounts. */
export function aggregateUnread(
  mailboxes: readonly Pick<Mailbox, "accountId" | "role" | "unreadCount">[],
  role: MailboxRole,
  excluded: ReadonlySet<string> = new Set(),
): number {
  let sum = 0;
  for (const mailbox of mailboxes) {
    if (mailbox.role === role && !excluded.has(mailbox.accountId)) sum += mailbox.unreadCount;
  }
  return sum;
}
