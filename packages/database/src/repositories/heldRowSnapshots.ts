import type { SqlExecutor, SqlValue } from "../drivers/types";
import { chunked } from "./sqlLists";

/**
 * Undo rows copied inside the store. A change of many messages would
 * otherwise read every whole row to the page and send it back as the undo
 * entry, a megabyte each way for a thousand messages; here the rows' JSON is
 * made by SQL into a temporary table of the write connection, and the
 * journal row inserted later in the same transaction takes it from there.
 * The temporary table lives with the transaction: a rollback empties it.
 */

const CREATE_HELD = `CREATE TEMP TABLE IF NOT EXISTS held_row_snapshots (
  seq INTEGER PRIMARY KEY,
  journal_id TEXT NOT NULL,
  snapshot TEXT NOT NULL
)`;

/** Ids bound per statement: under SQLite's bound-parameter limit. */
const IDS_PER_STATEMENT = 400;

const PLAIN_IDENTIFIER = /^[A-Za-z_][A-Za-z0-9_]*$/;

/** The `emails` columns as `json_object` arguments: each name as a key, then its quoted column. */
async function emailColumnPairs(tx: SqlExecutor): Promise<string> {
  const rows = await tx.query<{ name: string }>("SELECT name FROM pragma_table_info('emails') ORDER BY cid");
  return rows
    .map(({ name }) => {
      if (!PLAIN_IDENTIFIER.test(name)) throw new Error(`held snapshots: unexpected column ${name}`);
      return `'${name}', e."${name}"`;
    })
    .join(", ");
}

export class HeldRowSnapshots {
  private pairs: Promise<string> | null = null;

  /**
   * Holds, for `journalId`, the `emails` rows of `emailIds` as they are now,
   * in that order, each as a row snapshot (table, primary key, whole row);
   * ids with no row are skipped. Its writes are sent without an answer.
   */
  async captureEmailRowsIn(
    tx: SqlExecutor,
    journalId: string,
    accountId: string,
    emailIds: readonly string[],
  ): Promise<void> {
    if (emailIds.length === 0) return;
    // The schema is fixed once the store is open, so its columns are read once.
    this.pairs ??= emailColumnPairs(tx).catch((error: unknown) => {
      this.pairs = null;
      throw error;
    });
    const pairs = await this.pairs;
    await tx.exec(CREATE_HELD);
    // Every id is bound (message ids may hold any character, NUL included,
    // which JSON text would not carry through SQLite's JSON functions); each
    // slice numbers its ids so the rows keep the order given.
    let ordinal = 0;
    for (const slice of chunked(emailIds, IDS_PER_STATEMENT)) {
      const wanted = slice.map(() => `(${ordinal++}, ?)`).join(", ");
      await tx.exec(
        `WITH wanted(n, id) AS (VALUES ${wanted})
         INSERT INTO temp.held_row_snapshots (journal_id, snapshot)
         SELECT ?, json_object('table', 'emails', 'primaryKey', json_object('account_id', e.account_id, 'id', e.id),
                               'before', json_object(${pairs}))
         FROM wanted JOIN emails e ON e.account_id = ? AND e.id = wanted.id
         ORDER BY wanted.n`,
        [...slice, journalId, accountId],
      );
    }
  }

  /**
   * The undo entry's JSON as an SQL expression: the page's rows, then the
   * rows held for `journalId`, in order.
   */
  undoJson(pageRows: readonly unknown[], journalId: string): { sql: string; params: SqlValue[] } {
    return {
      sql: `json_object('rowSnapshots', (
        SELECT json_group_array(json(snapshot)) FROM (
          SELECT snapshot FROM (
            SELECT value AS snapshot, 0 AS part, key AS n FROM json_each(?)
            UNION ALL
            SELECT snapshot, 1, seq FROM temp.held_row_snapshots WHERE journal_id = ?
          ) ORDER BY part, n
        )
      ))`,
      params: [JSON.stringify(pageRows), journalId],
    };
  }

  /** Forgets what was held for `journalId`, once its journal row has taken it. */
  async releaseIn(tx: SqlExecutor, journalId: string): Promise<void> {
    await tx.exec("DELETE FROM temp.held_row_snapshots WHERE journal_id = ?", [journalId]);
  }
}
