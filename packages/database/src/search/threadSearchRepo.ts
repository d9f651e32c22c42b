import { toThreadSearchMatch } from "@corvanta/core/search/threadSearchMatch";

import type { DatabaseDriver } from "../drivers/types";
import { placeholders } from "../repositories/sqlLists";
import type { ThreadSearchHit, ThreadSearchOptions, ThreadSearchRow } from "./threadSearchRows";

export const THREAD_SEARCH_LIMIT = 500;

/**
 * Deletes the thread's full-text row, found through its rowid mapping: the
 * account and thread columns of thread_search are unindexed, and a lookup by
 * them would read the whole table.
 */
async function deleteDocumentIn(tx: DatabaseDriver, accountId: string, threadId: string): Promise<void> {
  await tx.exec(
    `DELETE FROM thread_search WHERE rowid =
       (SELECT rowid FROM thread_search_rowids WHERE account_id = ? AND thread_id = ?)`,
    [accountId, threadId],
  );
}

/** The thread-level full-text index of the mail store; writes emit no events. */
export class ThreadSearchRepo {
  constructor(private readonly driver: DatabaseDriver) {}

  upsertThread(row: ThreadSearchRow): Promise<void> {
    return this.driver.transaction(async (tx) => {
      await deleteDocumentIn(tx, row.accountId, row.threadId);
      await tx.exec("INSERT OR IGNORE INTO thread_search_rowids(account_id, thread_id) VALUES (?, ?)", [
        row.accountId,
        row.threadId,
      ]);
      // The rowid is read back by key, never with last_insert_rowid(): the
      // other window's page shares this connection.
      await tx.exec(
        `INSERT INTO thread_search(rowid, account_id, thread_id, subject, from_addrs, to_addrs, snippet, body)
         SELECT rowid, account_id, thread_id, ?, ?, ?, ?, ? FROM thread_search_rowids
         WHERE account_id = ? AND thread_id = ?`,
        [row.subject, row.fromAddrs, row.toAddrs, row.snippet, row.body, row.accountId, row.threadId],
      );
      await tx.exec(
        `INSERT INTO thread_search_versions(account_id, thread_id, version, updated_at) VALUES (?, ?, 1, ?)
         ON CONFLICT(account_id, thread_id) DO UPDATE SET version = version + 1, updated_at = excluded.updated_at`,
        [row.accountId, row.threadId, Date.now()],
      );
    });
  }

  deleteThread(accountId: string, threadId: string): Promise<void> {
    return this.driver.transaction(async (tx) => {
      await deleteDocumentIn(tx, accountId, threadId);
      for (const table of ["thread_search_rowids", "thread_search_versions"]) {
        await tx.exec(`DELETE FROM ${table} WHERE account_id = ? AND thread_id = ?`, [accountId, threadId]);
      }
    });
  }

  /** Threads of the account's stored messages that were never indexed. */
  async listUnindexedThreadIds(accountId: string, limit: number): Promise<string[]> {
    const rows = await this.driver.query<{ threadId: string }>(
      `SELECT DISTINCT e.thread_id AS threadId FROM emails e
       WHERE e.account_id = ? AND NOT EXISTS (
         SELECT 1 FROM thread_search_versions v WHERE v.account_id = e.account_id AND v.thread_id = e.thread_id)
       LIMIT ?`,
      [accountId, limit],
    );
    return rows.map((r) => r.threadId);
  }

  /** Best first; a query with no usable word, or one the engine rejects, finds nothing. */
  async search(query: string, options: ThreadSearchOptions = {}): Promise<ThreadSearchHit[]> {
    const match = toThreadSearchMatch(query);
    const { accountIds } = options;
    if (match === null || accountIds?.length === 0) return [];
    const scoped = accountIds ? `AND account_id IN (${placeholders(accountIds.length)})` : "";
    try {
      return await this.driver.query<ThreadSearchHit>(
        `SELECT account_id AS accountId, thread_id AS threadId, rank FROM thread_search
         WHERE thread_search MATCH ? ${scoped} ORDER BY rank LIMIT ?`,
        [match, ...(accountIds ?? []), options.limit ?? THREAD_SEARCH_LIMIT],
      );
    } catch {
      return [];
    }
  }
}
