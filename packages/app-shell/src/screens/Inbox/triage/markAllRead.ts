import type { EmailRow } from "@corvanta/core/models/emailRow";
import { getDatabase, hasDatabase } from "@corvanta/database/databaseSlot";

import { parseUnifiedView, unifiedScopeIds, viewRole } from "../../../lib/unifiedViews";
import { mailAccountsForUnified } from "../../../lib/unifiedInclusion";
import type { InboxState } from "../../../stores/inbox/inboxState";
import { markRefsRead } from "./mailCommands";
import type { EmailActionRef } from "./messageTargets";

export const MARK_ALL_PAGE_SIZE = 5_000;

type Cursor = { beforeReceivedAt: number; beforeEmailId: string } | null;
type PageReader = (cursor: Cursor) => Promise<EmailRow[]>;

/** Every row a paged reader yields, page after page, until a short page ends it. */
export async function readAllPages(read: PageReader, pageSize = MARK_ALL_PAGE_SIZE): Promise<EmailRow[]> {
  const rows: EmailRow[] = [];
  let cursor: Cursor = null;
  for (;;) {
    const page = await read(cursor);
    rows.push(...page);
    const last = page[page.length - 1];
    if (page.length < pageSize || !last) return rows;
    cursor = { beforeReceivedAt: last.receivedAt, beforeEmailId: last.id };
  }
}

/** The focused view's or folder's messages, read in pages; a view without a role has none. */
async function viewRows(state: InboxState, pageSize: number): Promise<EmailRow[]> {
  const id = state.focusedMailboxId;
  if (!id || !hasDatabase()) return [];
  const db = getDatabase();
  const view = parseUnifiedView(id);
  if (view !== null || id.startsWith("__view__")) {
    const role = viewRole(view);
    if (!role) return [];
    const mailIds = mailAccountsForUnified(state.accounts).map((entry) => entry.account.id);
    const accountIds = unifiedScopeIds(mailIds, state.unifiedExcludedAccountIds);
    return readAllPages(
      (cursor) =>
        db.emails.listByRoleAcrossAccounts({
          role,
          accountIds,
          limit: pageSize,
          ...(cursor
            ? { beforeReceivedAtMs: cursor.beforeReceivedAt, beforeEmailId: cursor.beforeEmailId }
            : {}),
        }),
      pageSize,
    );
  }
  const owner = state.focusedAccountIdOfMailbox;
  if (!owner) return [];
  return readAllPages(
    (cursor) => db.emails.listByMailbox(owner, id, { limit: pageSize, ...(cursor ?? {}) }),
    pageSize,
  );
}

/** Marks every unread message of the focused view read, however many pages it spans. */
export async function markAllInViewRead(state: InboxState, pageSize = MARK_ALL_PAGE_SIZE): Promise<number> {
  const unread: EmailActionRef[] = (await viewRows(state, pageSize))
    .filter((row) => !row.isRead)
    .map((row) => ({ emailId: row.id, accountId: row.accountId }));
  await markRefsRead(unread, true);
  return unread.length;
}
