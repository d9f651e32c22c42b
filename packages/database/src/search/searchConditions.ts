import type { WhereSpec } from "@corvanta/core/search/queryTypes";

import type { SqlValue } from "../drivers/types";
import { placeholders } from "../repositories/sqlLists";
import { escapeLike } from "./likePattern";
import type { SearchScope } from "./searchRows";

export interface SqlConditions {
  /**
   * Conditions over message_meta as "m", joined by AND; they read only
   * columns of its ranking index, so a ranked search never visits the row.
   */
  sql: string;
  params: SqlValue[];
}

/** The roles are stored with a space on each side, so a padded pattern matches whole roles only. */
const rolePattern = (role: string) => `% ${escapeLike(role)} %`;

/** The WHERE clause of a search: every user value is a bound parameter. */
export function searchConditions(where: WhereSpec, scope: SearchScope): SqlConditions {
  const sql = ["m.account_id NOT IN (SELECT account_id FROM search_pending_deletions)"];
  const params: SqlValue[] = [];
  const add = (condition: string, ...values: SqlValue[]) => {
    sql.push(condition);
    params.push(...values);
  };
  if (scope !== "all") add("m.account_id = ?", scope.accountId);
  if (where.isUnread !== undefined) add("m.is_unread = ?", where.isUnread ? 1 : 0);
  if (where.isStarred !== undefined) add("m.is_starred = ?", where.isStarred ? 1 : 0);
  if (where.hasAttachment !== undefined) add("m.has_attachment = ?", where.hasAttachment ? 1 : 0);
  if (where.beforeReceivedAt !== undefined) add("m.received_at < ?", where.beforeReceivedAt);
  if (where.afterReceivedAt !== undefined) add("m.received_at >= ?", where.afterReceivedAt);
  if (where.mailboxRoles?.length) {
    const any = where.mailboxRoles.map(() => "m.mailbox_roles LIKE ? ESCAPE '\\'").join(" OR ");
    add(`(${any})`, ...where.mailboxRoles.map(rolePattern));
  }
  for (const role of where.excludedMailboxRoles ?? []) {
    add("m.mailbox_roles NOT LIKE ? ESCAPE '\\'", rolePattern(role));
  }
  if (where.accountIds?.length) {
    add(`m.account_id IN (${placeholders(where.accountIds.length)})`, ...where.accountIds);
  }
  if (where.excludedAccountIds?.length) {
    add(
      `m.account_id NOT IN (${placeholders(where.excludedAccountIds.length)})`,
      ...where.excludedAccountIds,
    );
  }
  if (where.excludedMatchExpr !== undefined) {
    // The subquery runs once; a correlated MATCH would run the search per row.
    add(
      "m.doc_rowid NOT IN (SELECT rowid FROM message_fts WHERE message_fts MATCH ?)",
      where.excludedMatchExpr,
    );
  }
  return { sql: sql.join(" AND "), params };
}
