import type { Mailbox } from "@corvanta/core/models/mailbox";

import { computeReorderedAccountIdsFromVisibleDrag, UNIFIED_INBOX_ORDER_ID } from "../../../lib/accountOrder";
import { mailAccountsForUnified } from "../../../lib/unifiedInclusion";
import { VIEW_IDS } from "../../../lib/unifiedViews";
import type { InboxState } from "../../../stores/inbox/inboxState";
import { useInboxStore } from "../../../stores/inboxStore";

export const NAV_ICON_COLORS = {
  mail: "#5b8def",
  calendar: "#ec6a5e",
  contacts: "#54b46a",
  settings: "#9aa0b0",
} as const;

/** An account's landing folder: its inbox, else its first folder, else none. */
export function accountLandingMailbox(
  mailboxes: readonly Pick<Mailbox, "id" | "accountId" | "role">[],
  accountId: string,
): string | null {
  const own = mailboxes.filter((m) => m.accountId === accountId);
  return (own.find((m) => m.role === "inbox") ?? own[0])?.id ?? null;
}

export function focusAccountInbox(mailboxes: readonly Mailbox[], accountId: string): void {
  useInboxStore.getState().setFocusedMailboxId(accountLandingMailbox(mailboxes, accountId), accountId);
}

/**
 * The focus to apply instead of the current one, or null to keep it: a
 * unified inbox of a single account is that account's inbox.
 */
export function singleAccountUnifiedRedirect(
  state: Pick<InboxState, "focusedMailboxId" | "accounts">,
  mailboxes: readonly Mailbox[],
): { mailboxId: string; accountId: string } | null {
  if (state.focusedMailboxId !== VIEW_IDS["all-inboxes"]) return null;
  const eligible = mailAccountsForUnified(state.accounts);
  const only = eligible.length === 1 ? eligible[0] : undefined;
  if (!only) return null;
  const inbox = mailboxes.find((m) => m.accountId === only.account.id && m.role === "inbox");
  return inbox ? { mailboxId: inbox.id, accountId: only.account.id } : null;
}

/** Stores the order after dropping an item of the sidebar at an index of the order it shows. */
export function persistSidebarAccountOrder(
  accountId: string,
  toIndex: number,
  displayedIds: readonly string[],
): void {
  const state = useInboxStore.getState();
  const next = computeReorderedAccountIdsFromVisibleDrag({
    accountIds: state.accounts.map((entry) => entry.account.id),
    accountOrder: state.accountOrder,
    visibleAccountIds: displayedIds,
    accountId,
    toIndex,
    includeUnifiedInbox: true,
  });
  const unchanged =
    next.length === state.accountOrder.length && next.every((id, index) => state.accountOrder[index] === id);
  if (!unchanged) state.setAccountOrder(next);
}

export { UNIFIED_INBOX_ORDER_ID };
