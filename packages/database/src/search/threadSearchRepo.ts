import { toThreadSearchMatch } from "@corvanta/core/search/threadSearchMatch";

import { execPipelined, type Statement } from "../drivers/pipelined";
import { readCommitted } from "../drivers/readCommitted";
import type { DatabaseDriver } from "../drivers/types";
import { chunked, distinct, placeholders, repeated, rowPlaceholders } from "../repositories/sqlLists";
import type { ThreadSearchHit, ThreadSearchOptions, ThreadSearchRow } from "./threadSearchRows";

export const THREAD_SEARCH_LIMIT = 500;

/** Threads per statement: the widest row has seven parameters, far below SQLite's limit. */
const THREADS_PER_STATEMENT = 100;

/**
 * The full-text rows of the threads, found through their rowid mapping: the
 * account and thread columns of thread_search are unindexed, and a lookup by
 * them would read the whole table.
 */
function deleteDocuments(accountId: string, threadIds: readonly string[]): Statement {
  return [
    `DELETE FROM thread_search WHERE rowid IN
       (SELECT rowid FROM thread_search_rowids WHERE account_id = ? AND thread_id IN (${placeholders(threadIds.length)}))`,
    [accountId, ...threadIds],
  ];
}

/** The statements that replace one account's documents, a slice of threads at a time. */
function upsertStatements(accountId: string, rows: readonly ThreadSearchRow[], now: number): Statement[] {
  return chunked(rows, THREADS_PER_STATEMENT).flatMap((slice): Statement[] => {
    const threadIds = slice.map((row) => row.threadId);
    return [
      deleteDocuments(accountId, threadIds),
      [
        `INSERT OR IGNORE INTO thread_search_rowids(account_id, thread_id) VALUES ${rowPlaceholders(slice.length, 2)}`,
        threadIds.flatMap((threadId) => [accountId, threadId]),
      ],
      // The rowids are read back by key, never with last_insert_rowid(): the
      // other window's page shares this connection.
      [
        `INSERT INTO thread_search(rowid, account_id, thread_id, subject, from_addrs, to_addrs, snippet, body)
         SELECT r.rowid, r.account_id, r.thread_id, d.column2, d.column3, d.column4, d.column5, d.column6
         FROM (VALUES ${rowPlaceholders(slice.length, 6)}) AS d
         JOIN thread_search_rowids r ON r.account_id = ? AND r.thread_id = d.column1`,
        [
          ...slice.flatMap((row) => [
            row.threadId,
            row.subject,
            row.fromAddrs,
            row.toAddrs,
            row.snippet,
            row.body,
          ]),
          accountId,
        ],
      ],
      [
        `INSERT INTO thread_search_versions(account_id, thread_id, version, updated_at)
         VALUES ${repeated("(?, ?, 1, ?)", slice.length)}
         ON CONFLICT(account_id, thread_id) DO UPDATE SET version = version + 1, updated_at = excluded.updated_at`,
        threadIds.flatMap((threadId) => [accountId, threadId, now]),
      ],
    ];
  });
}

/** The rows by account; a thread given twice keeps its last document. */
function byAccount(rows: readonly ThreadSearchRow[]): Map<string, ThreadSearchRow[]> {
  const latest = new Map<string, Map<string, ThreadSearchRow>>();
  for (const row of rows) {
    const threads = latest.get(row.accountId) ?? new Map<string, ThreadSearchRow>();
    threads.delete(row.threadId);
    threads.set(row.threadId, row);
    latest.set(row.accountId, threads);
  }
  return new Map([...latest].map(([accountId, threads]) => [accountId, [...threads.values()]]));
}

/** The thread-level full-text index of the mail store; writes emit no events. */
export class ThreadSearchRepo {
  constructor(private readonly driver: DatabaseDriver) {}

  upsertThread(row: ThreadSearchRow): Promise<void> {
    return this.upsertThreads([row]);
  }

  /**
   * Replaces the threads' documents and counts a version for each, all in one
   * transaction: a failure part-way leaves every thread as it was.
   */
  async upsertThreads(rows: readonly ThreadSearchRow[]): Promise<void> {
    if (rows.length === 0) return;
    const now = Date.now();
    const statements = [...byAccount(rows)].flatMap(([accountId, threads]) =>
      upsertStatements(accountId, threads, now),
    );
    await this.driver.transaction((tx) => execPipelined(tx, statements));
  }

  deleteThread(accountId: string, threadId: string): Promise<void> {
    return this.deleteThreads(accountId, [threadId]);
  }

  /** Removes the threads' documents, rowids and versions in one transaction. */
  async deleteThreads(accountId: string, threadIds: readonly string[]): Promise<void> {
    if (threadIds.length === 0) return;
    const statements = chunked(distinct(threadIds), THREADS_PER_STATEMENT).flatMap((slice): Statement[] => [
      deleteDocuments(accountId, slice),
      ...["thread_search_rowids", "thread_search_versions"].map((table): Statement => [
        `DELETE FROM ${table} WHERE account_id = ? AND thread_id IN (${placeholders(slice.length)})`,
        [accountId, ...slice],
      ]),
    ]);
    await this.driver.transaction((tx) => execPipelined(tx, statements));
  }

  /**
   * Threads of the account's stored messages that were never indexed, in
   * thread id order after `afterThreadId` when given: a backfill that goes on
   * from its last page does not walk past every thread it indexed already.
   */
  async listUnindexedThreadIds(accountId: string, limit: number, afterThreadId?: string): Promise<string[]> {
    const after = afterThreadId === undefined ? "" : "AND e.thread_id > ?";
    const rows = await this.driver.query<{ threadId: string }>(
      `SELECT DISTINCT e.thread_id AS threadId FROM emails e INDEXED BY idx_emails_thread
       WHERE e.account_id = ? ${after} AND NOT EXISTS (
         SELECT 1 FROM thread_search_versions v WHERE v.account_id = e.account_id AND v.thread_id = e.thread_id)
       ORDER BY e.thread_id LIMIT ?`,
      [accountId, ...(afterThreadId === undefined ? [] : [afterThreadId]), limit],
    );
    return rows.map((r) => r.threadId);
  }

  /** Best first; a query with no usable word, or one the engine rejects, finds nothing. */
  async search(query: string, options: ThreadSearchOptions = {}): Promise<ThreadSearchHit[]> {
    const match = toThreadSearchMatch(query);
    const { accountIds } = options;
    if (match === null || accountIds?.length === 0) return [];
    const scoped = accountIds
      ? `AND rowid IN (SELECT rowid FROM thread_search_rowids WHERE account_id IN (${placeholders(accountIds.length)}))`
      : "";
    // The ranking keeps only rowids: any column of the document itself would
    // have its whole stored row (every message's body) read for each match,
    // where only the best few are wanted. The keys come from the rowid mapping.
    // The score is bm25() in SQLite's own ORDER BY ... LIMIT, which computes it
    // once a match and keeps only the best `limit` rows; ordering by the rank
    // column instead has the index sort every match in full, scoring each twice.
    // Equal scores keep rowid order, as that full sort did.
    try {
      return await readCommitted<ThreadSearchHit>(
        this.driver,
        `SELECT r.account_id AS accountId, r.thread_id AS threadId, m.score AS rank
         FROM (SELECT rowid, bm25(thread_search) AS score FROM thread_search
               WHERE thread_search MATCH ? ${scoped} ORDER BY score, rowid LIMIT ?) AS m
         CROSS JOIN thread_search_rowids r ON r.rowid = m.rowid
         ORDER BY m.score, m.rowid`,
        [match, ...(accountIds ?? []), options.limit ?? THREAD_SEARCH_LIMIT],
      );
    } catch {
      return [];
    }
  }
}
