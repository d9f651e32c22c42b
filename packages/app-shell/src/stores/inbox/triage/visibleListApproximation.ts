import type { EmailRow } from "@corvanta/core/models/emailRow";
import { getDatabase, hasDatabase } from "@corvanta/database/databaseSlot";

import { filterRowsToScope, parseUnifiedView, unifiedScopeIds, viewRole } from "../../../lib/unifiedViews";
import type { InboxState } from "../inboxState";

type ListState = Pick<
  InboxState,
  "focusedMailboxId" | "focusedAccountIdOfMailbox" | "accounts" | "unifiedExcludedAccountIds"
>;

const LISTED_ROLES = new Set(["inbox", "sent", "drafts", "archive", "trash", "spam", "starred"]);
const FAVORITE_ROLES = ["inbox", "archive", "sent"];
const APPROXIMATION_LIMIT = 500;

/** The database's idea of the visible list, for when the list has not published its order yet. */
export async function approximateVisibleList(state: ListState, nowMs: number): Promise<string[]> {
  const focus = state.focusedMailboxId;
  if (!focus || !hasDatabase()) return [];
  const emails = getDatabase().emails;
  const allIds = state.accounts.map((entry) => entry.account.id);
  const scope = unifiedScopeIds(allIds, state.unifiedExcludedAccountIds);
  const view = parseUnifiedView(focus);
  let rows: EmailRow[];
  if (view === "snoozed") {
    rows = filterRowsToScope(await emails.listSnoozedAcrossAccounts({ nowMs }), scope);
  } else if (view === "favorites") {
    rows = filterRowsToScope(await emails.listStarredAcrossAccounts({ roles: FAVORITE_ROLES }), scope);
  } else if (focus.startsWith("__view__")) {
    const role = viewRole(view);
    if (!role || !LISTED_ROLES.has(role)) return [];
    rows = await emails.listByRoleAcrossAccounts({
      role,
      ...(scope.length < allIds.length ? { accountIds: scope } : {}),
    });
  } else {
    if (!state.focusedAccountIdOfMailbox) return [];
    rows = await emails.listByMailbox(state.focusedAccountIdOfMailbox, focus, { limit: APPROXIMATION_LIMIT });
  }
  return rows.map((row) => row.id);
}
