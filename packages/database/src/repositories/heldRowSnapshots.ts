import type { SqlExecutor, SqlRow } from "../drivers/types";
import { chunked, placeholders } from "./sqlLists";
import type { ColumnValue, RowSnapshot } from "./undoSnapshot";

/**
 * Undo rows copied inside the store. A change of many messages would
 * otherwise read every whole row to the page and send it back as the undo
 * entry, a megabyte each way for a thousand messages; here the rows are
 * copied as they stand into `mutation_journal_email_rows`, under the journal
 * row's id, in the change's own transaction (a rollback takes them too), and
 * they are deleted with their journal row. The journal entry only says that
 * it has them.
 */

const HELD = "mutation_journal_email_rows";

/** Ids bound per statement: under SQLite's bound-parameter limit. */
const IDS_PER_STATEMENT = 400;

const PLAIN_IDENTIFIER = /^[A-Za-z_][A-Za-z0-9_]*$/;

async function columnsOf(tx: SqlExecutor, table: string): Promise<string[]> {
  const rows = await tx.query<{ name: string }>("SELECT name FROM pragma_table_info(?) ORDER BY cid", [
    table,
  ]);
  return rows.map(({ name }) => {
    if (!PLAIN_IDENTIFIER.test(name)) throw new Error(`held rows: unexpected column ${name} of ${table}`);
    return name;
  });
}

interface CopiedColumns {
  /** The columns of the copy to fill, and the same of `emails e` to fill them from. */
  into: string;
  from: string;
}

/**
 * The `emails` columns, quoted for SQL, once the copy is known to hold each
 * of them: a column it lacked would be lost from every undo, so that fails
 * the change instead.
 */
async function copiedColumns(tx: SqlExecutor): Promise<CopiedColumns> {
  const [emails, held] = await Promise.all([columnsOf(tx, "emails"), columnsOf(tx, HELD)]);
  const copied = new Set(held);
  const lacking = emails.filter((name) => !copied.has(name));
  if (lacking.length > 0) throw new Error(`held rows: ${HELD} lacks emails column(s) ${lacking.join(", ")}`);
  return {
    into: emails.map((name) => `"${name}"`).join(", "),
    from: emails.map((name) => `e."${name}"`).join(", "),
  };
}

/** A held row as the undo entry's snapshot of it: table, primary key, whole row. */
function snapshotOf(row: SqlRow, columns: readonly string[]): RowSnapshot {
  const before: Record<string, ColumnValue> = {};
  for (const name of columns) before[name] = (row[name] ?? null) as ColumnValue;
  return {
    table: "emails",
    primaryKey: { account_id: String(row.account_id), id: String(row.id) },
    before,
  };
}

export class HeldRowSnapshots {
  private copied: Promise<CopiedColumns> | null = null;

  /** The schema is fixed once the store is open, so its columns are read once. */
  private columns(tx: SqlExecutor): Promise<CopiedColumns> {
    this.copied ??= copiedColumns(tx).catch((error: unknown) => {
      this.copied = null;
      throw error;
    });
    return this.copied;
  }

  /**
   * Holds, for `journalId`, the `emails` rows of `emailIds` as they are now,
   * in that order; ids with no row are skipped.
   */
  async captureEmailRowsIn(
    tx: SqlExecutor,
    journalId: string,
    accountId: string,
    emailIds: readonly string[],
  ): Promise<void> {
    if (emailIds.length === 0) return;
    const { into, from } = await this.columns(tx);
    // Every id is bound (message ids may hold any character, NUL included);
    // each is numbered so the rows keep the order given. The numbers count
    // from a bound start, so every whole slice is one statement text, which
    // the host prepares once.
    let start = 0;
    for (const slice of chunked(emailIds, IDS_PER_STATEMENT)) {
      const wanted = slice.map((_, n) => `(${n}, ?)`).join(", ");
      await tx.exec(
        `WITH wanted(n, id) AS (VALUES ${wanted})
         INSERT INTO ${HELD} (journal_id, seq, ${into})
         SELECT ?, ? + wanted.n, ${from}
         FROM wanted JOIN emails e ON e.account_id = ? AND e.id = wanted.id`,
        [...slice, journalId, start, accountId],
      );
      start += slice.length;
    }
  }

  /** The rows held for `journalId` as a table, for a statement inside the change's transaction. */
  rowsOf(journalId: string): { sql: string; params: string[] } {
    return { sql: `SELECT * FROM ${HELD} WHERE journal_id = ?`, params: [journalId] };
  }

  /** The rows held for each of `journalIds`, as snapshots in the order they were held. */
  async readIn(tx: SqlExecutor, journalIds: readonly string[]): Promise<Map<string, RowSnapshot[]>> {
    const held = new Map<string, RowSnapshot[]>();
    if (journalIds.length === 0) return held;
    const emailColumns = await columnsOf(tx, "emails");
    for (const slice of chunked(journalIds, IDS_PER_STATEMENT)) {
      const rows = await tx.query(
        `SELECT * FROM ${HELD} WHERE journal_id IN (${placeholders(slice.length)}) ORDER BY journal_id, seq`,
        slice,
      );
      for (const row of rows) {
        const journalId = String(row.journal_id);
        const list = held.get(journalId) ?? [];
        list.push(snapshotOf(row, emailColumns));
        held.set(journalId, list);
      }
    }
    return held;
  }
}
