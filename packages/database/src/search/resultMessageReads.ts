import type { DatabaseDriver } from "../drivers/types";
import type { EmailRow } from "../repositories/emailRow";
import { chunked, distinct, placeholders } from "../repositories/sqlLists";

/** Ids per statement. */
const ID_CHUNK = 500;

/** What a search result row shows of a stored message. */
export interface ResultMessage {
  threadId: string;
  isRead: boolean;
  isStarred: boolean;
  subject: string;
  preview: string;
  from: { email: string; name: string | null };
}

/** What a thread's result row shows of its newest message. */
export type ThreadLeader = Pick<
  EmailRow,
  "accountId" | "id" | "threadId" | "receivedAt" | "isRead" | "isStarred" | "subject" | "preview" | "from"
>;

interface ResultMessageSql {
  id: string;
  threadId: string;
  isRead: number;
  isStarred: number;
  subject: string;
  preview: string;
  fromEmail: string | null;
  fromName: string | null;
}

/**
 * The stored messages behind search hits, with only the columns a result
 * row shows: a whole message row (headers, references, stripped body) would
 * cost more to send and convert than the search statement itself takes.
 */
export class ResultMessageReads {
  constructor(private readonly driver: Pick<DatabaseDriver, "query">) {}

  /** By id; a message no longer stored is absent. */
  async getMany(accountId: string, ids: readonly string[]): Promise<Map<string, ResultMessage>> {
    const found = new Map<string, ResultMessage>();
    for (const chunk of chunked(distinct(ids), ID_CHUNK)) {
      const rows = await this.driver.query<ResultMessageSql>(
        `SELECT id, thread_id AS threadId, is_read AS isRead, is_starred AS isStarred, subject, preview,
           json_extract(from_json, '$.address') AS fromEmail, json_extract(from_json, '$.displayName') AS fromName
         FROM emails WHERE account_id = ? AND id IN (${placeholders(chunk.length)})`,
        [accountId, ...chunk],
      );
      for (const row of rows) {
        found.set(row.id, {
          threadId: row.threadId,
          isRead: row.isRead === 1,
          isStarred: row.isStarred === 1,
          subject: row.subject,
          preview: row.preview,
          from: { email: row.fromEmail ?? "", name: row.fromName ?? null },
        });
      }
    }
    return found;
  }

  /**
   * The newest message of each thread (one of them where several share the
   * newest time), in no order; a thread with no stored message is absent.
   * The caller keeps the list under SQLite's parameter limit.
   */
  async newestOfThreads(accountId: string, threadIds: readonly string[]): Promise<ThreadLeader[]> {
    if (threadIds.length === 0) return [];
    // With MAX() the other selected columns come from the row that holds the maximum.
    const rows = await this.driver.query<ResultMessageSql & { receivedAt: number }>(
      `SELECT id, thread_id AS threadId, MAX(received_at) AS receivedAt, is_read AS isRead,
         is_starred AS isStarred, subject, preview,
         json_extract(from_json, '$.address') AS fromEmail, json_extract(from_json, '$.displayName') AS fromName
       FROM emails WHERE account_id = ? AND thread_id IN (${placeholders(threadIds.length)})
       GROUP BY thread_id`,
      [accountId, ...threadIds],
    );
    return rows.map((row) => ({
      accountId,
      id: row.id,
      threadId: row.threadId,
      receivedAt: row.receivedAt,
      isRead: row.isRead === 1,
      isStarred: row.isStarred === 1,
      subject: row.subject,
      preview: row.preview,
      from: { address: row.fromEmail ?? "", displayName: row.fromName ?? null },
    }));
  }
}
