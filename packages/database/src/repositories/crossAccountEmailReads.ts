import type { AddressRow, EmailRow } from "./emailRow";
import { emailColumnsOf } from "./emailRow";
import { EmailReads, inRoleFolder } from "./emailReads";
import { afterCursor, type Condition, whereAll } from "./listCursor";
import { placeholders } from "./sqlLists";

/** Options of the lists that span accounts. */
export interface CrossAccountListOptions {
  /** Default 500. */
  limit?: number;
  beforeReceivedAtMs?: number;
  beforeEmailId?: string;
}

export type ThreadFlagColumn = "replyLater" | "pinned";

/**
 * Each flag's column and its partial index; names come from this table only,
 * never from the caller. The reads name the index: without statistics the
 * planner walks the thread index over every message to spare the grouping's
 * sort (at 100,000 messages a read of a few hundred ms, run again on every
 * change of any message), where the flagged rows are a few hundred.
 */
const FLAG_COLUMNS: Record<ThreadFlagColumn, { column: string; index: string }> = {
  replyLater: { column: "reply_later", index: "idx_emails_reply_later" },
  pinned: { column: "pinned", index: "idx_emails_pinned" },
};

export interface CalendarInviteAttachment {
  accountId: string;
  emailId: string;
  attachmentId: string;
  subject: string;
  from: AddressRow;
  to: AddressRow[];
  cc: AddressRow[];
  receivedAt: number;
  filename: string;
  contentType: string;
  blobRef: string | null;
}

const DEFAULT_LIMIT = 500;
const EMAIL = emailColumnsOf("e");

function inAccounts(accountIds: readonly string[] | undefined): Condition | null {
  if (accountIds === undefined) return null;
  return { sql: `e.account_id IN (${placeholders(accountIds.length)})`, params: [...accountIds] };
}

const parseAddresses = (text: string): AddressRow[] => (JSON.parse(text) as AddressRow[] | null) ?? [];

/** The unified views: lists over every account (or the listed ones). */
export class CrossAccountEmailReads extends EmailReads {
  private pageAcross(conditions: readonly (Condition | null)[], opts: CrossAccountListOptions) {
    return this.newestFirst(conditions, {
      limit: opts.limit ?? DEFAULT_LIMIT,
      beforeReceivedAt: opts.beforeReceivedAtMs,
      beforeEmailId: opts.beforeEmailId,
    });
  }

  /** Distinct messages in folders of the role. An empty account list selects nothing. */
  async listByRoleAcrossAccounts(
    query: { role: string; accountIds?: readonly string[] } & CrossAccountListOptions,
  ): Promise<EmailRow[]> {
    if (query.accountIds?.length === 0) return [];
    return this.pageAcross([inRoleFolder([query.role]), inAccounts(query.accountIds)], query);
  }

  /** Starred messages; with roles, only those in folders of the roles. */
  listStarredAcrossAccounts(
    query: { roles?: readonly string[] } & CrossAccountListOptions,
  ): Promise<EmailRow[]> {
    const roles = query.roles ?? [];
    return this.pageAcross(
      [{ sql: "e.is_starred = 1", params: [] }, roles.length > 0 ? inRoleFolder(roles) : null],
      query,
    );
  }

  /** Messages snoozed until after now, soonest wake first; the cursor selects rows after it. */
  listSnoozedAcrossAccounts(query: {
    nowMs: number;
    beforeSnoozedUntilMs?: number;
    beforeEmailId?: string;
    limit?: number;
  }): Promise<EmailRow[]> {
    const where = whereAll([
      { sql: "e.snoozed_until > ?", params: [query.nowMs] },
      afterCursor("e.snoozed_until", "e.id", query.beforeSnoozedUntilMs, query.beforeEmailId),
    ]);
    return this.rows(
      `SELECT ${EMAIL} FROM emails e ${where.sql} ORDER BY e.snoozed_until ASC, e.id ASC LIMIT ?`,
      [...where.params, query.limit ?? DEFAULT_LIMIT],
    );
  }

  findDueSnoozes(nowMs: number, limit = 200): Promise<EmailRow[]> {
    return this.rows(
      `SELECT ${EMAIL} FROM emails e WHERE e.snoozed_until IS NOT NULL AND e.snoozed_until <= ?
       ORDER BY e.snoozed_until ASC LIMIT ?`,
      [nowMs, limit],
    );
  }

  /** The newest flagged message of each thread that is not snoozed right now. */
  listFlaggedAcrossAccounts(query: {
    flag: ThreadFlagColumn;
    nowMs: number;
    limit?: number;
  }): Promise<EmailRow[]> {
    const { column, index } = FLAG_COLUMNS[query.flag];
    return this.rows(
      `SELECT ${EMAIL} FROM (
         SELECT *, ROW_NUMBER() OVER (PARTITION BY account_id, thread_id ORDER BY received_at DESC, id DESC) AS newest
         FROM emails INDEXED BY ${index} WHERE ${column} = 1 AND (snoozed_until IS NULL OR snoozed_until <= ?)
       ) e WHERE e.newest = 1 ORDER BY e.received_at DESC, e.id DESC LIMIT ?`,
      [query.nowMs, query.limit ?? DEFAULT_LIMIT],
    );
  }

  /**
   * How many threads `listFlaggedAcrossAccounts` would give without a limit:
   * the dock's "+n more" past the list's first page.
   */
  countFlaggedThreadsAcrossAccounts(query: { flag: ThreadFlagColumn; nowMs: number }): Promise<number> {
    const { column, index } = FLAG_COLUMNS[query.flag];
    return this.scalar(
      `SELECT COUNT(*) AS n FROM (
         SELECT 1 FROM emails INDEXED BY ${index} WHERE ${column} = 1 AND (snoozed_until IS NULL OR snoozed_until <= ?)
         GROUP BY account_id, thread_id
       )`,
      [query.nowMs],
    );
  }

  /** Calendar parts of messages in folders of the role, by content type or an ".ics" name. */
  async listCalendarInviteAttachmentsByAccountRole(
    role: string,
    opts: { limit: number },
  ): Promise<CalendarInviteAttachment[]> {
    const roleFolder = inRoleFolder([role]);
    const rows = await this.store.driver.query<{
      account_id: string;
      email_id: string;
      attachment_id: string;
      subject: string;
      from_json: string;
      to_json: string;
      cc_json: string;
      received_at: number;
      filename: string;
      content_type: string;
      blob_ref: string | null;
    }>(
      `SELECT e.account_id, e.id AS email_id, a.id AS attachment_id, e.subject, e.from_json, e.to_json, e.cc_json,
              e.received_at, a.filename, a.content_type, a.blob_ref
       FROM emails e JOIN attachments a ON a.account_id = e.account_id AND a.email_id = e.id
       WHERE ${roleFolder.sql}
         AND (lower(a.content_type) LIKE 'text/calendar%' OR lower(a.content_type) LIKE 'application/ics%'
              OR lower(a.filename) LIKE '%.ics')
       ORDER BY e.received_at DESC, e.id DESC, a.id ASC LIMIT ?`,
      [...roleFolder.params, opts.limit],
    );
    return rows.map((row) => ({
      accountId: row.account_id,
      emailId: row.email_id,
      attachmentId: row.attachment_id,
      subject: row.subject,
      from: JSON.parse(row.from_json) as AddressRow,
      to: parseAddresses(row.to_json),
      cc: parseAddresses(row.cc_json),
      receivedAt: Number(row.received_at),
      filename: row.filename,
      contentType: row.content_type,
      blobRef: row.blob_ref,
    }));
  }
}
