import type { Migration } from "./migration";

/**
 * The full-text row of each thread, found by rowid. thread_search's account
 * and thread columns are unindexed, so finding a row by them reads the whole
 * table (over 100 ms at 50,000 threads) on every reindex and delete.
 * Existing rows keep their rowids; a second row of one thread, which the
 * mapping cannot name, is removed (the reindex writes it again).
 */
export default {
  version: 52,
  sql: `
    CREATE TABLE thread_search_rowids (
      rowid INTEGER PRIMARY KEY AUTOINCREMENT,
      account_id TEXT NOT NULL,
      thread_id TEXT NOT NULL,
      UNIQUE (account_id, thread_id)
    );
    INSERT OR IGNORE INTO thread_search_rowids(rowid, account_id, thread_id)
      SELECT rowid, account_id, thread_id FROM thread_search ORDER BY rowid DESC;
    DELETE FROM thread_search WHERE rowid NOT IN (SELECT rowid FROM thread_search_rowids);
  `,
} satisfies Migration;
