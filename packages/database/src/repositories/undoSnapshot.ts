import type { SqlExecutor, SqlValue } from "../drivers/types";

export type ColumnValue = string | number | boolean | null;

/** One row as it was before a local change; `before` is null when the change inserted it. */
export interface RowSnapshot {
  table: string;
  primaryKey: Record<string, string | number>;
  before: Record<string, ColumnValue> | null;
}

export interface UndoSnapshot {
  rowSnapshots: RowSnapshot[];
  /** The change also held rows in the store for its journal row (never set on a stored entry). */
  rowsHeldInStore?: boolean;
}

const PLAIN_IDENTIFIER = /^[A-Za-z_][A-Za-z0-9_]*$/;

/**
 * Names from a stored snapshot are quoted into SQL only when they are plain
 * identifiers that name a table of this store and its columns; every value
 * is a bound parameter.
 */
class KnownSchema {
  private readonly columns = new Map<string, Set<string>>();

  constructor(private readonly tx: SqlExecutor) {}

  async quoteTable(table: string): Promise<string> {
    const columns = await this.columnsOf(quotable(table));
    if (columns.size === 0) throw new Error(`MutationJournalRepo: unknown table ${JSON.stringify(table)}`);
    return `"${table}"`;
  }

  async quoteColumn(table: string, column: string): Promise<string> {
    if (!(await this.columnsOf(table)).has(quotable(column))) {
      throw new Error(
        `MutationJournalRepo: unknown column ${JSON.stringify(column)} of ${JSON.stringify(table)}`,
      );
    }
    return `"${column}"`;
  }

  private async columnsOf(table: string): Promise<Set<string>> {
    let known = this.columns.get(table);
    if (!known) {
      const rows = await this.tx.query<{ name: string }>(
        `SELECT p.name FROM sqlite_master t, pragma_table_info(t.name) p
         WHERE t.type = 'table' AND t.name = ? AND t.name NOT LIKE 'sqlite\\_%' ESCAPE '\\'`,
        [table],
      );
      known = new Set(rows.map((row) => row.name));
      this.columns.set(table, known);
    }
    return known;
  }
}

function quotable(name: string): string {
  if (!PLAIN_IDENTIFIER.test(name)) {
    throw new Error(`MutationJournalRepo: refusing to quote identifier ${JSON.stringify(name)}`);
  }
  return name;
}

async function restoreRow(tx: SqlExecutor, schema: KnownSchema, snapshot: RowSnapshot): Promise<void> {
  const table = await schema.quoteTable(snapshot.table);
  const keyColumns = Object.keys(snapshot.primaryKey);
  const keyValues: SqlValue[] = Object.values(snapshot.primaryKey);
  const keyed = (await Promise.all(keyColumns.map((c) => schema.quoteColumn(snapshot.table, c))))
    .map((column) => `${column} = ?`)
    .join(" AND ");
  if (snapshot.before === null) {
    await tx.exec(`DELETE FROM ${table} WHERE ${keyed}`, keyValues);
    return;
  }
  const values = { ...snapshot.before, ...snapshot.primaryKey };
  const others = Object.keys(values).filter((column) => !(column in snapshot.primaryKey));
  // Restored in place: UPDATE, then INSERT when the row is gone. INSERT OR
  // REPLACE would delete the row first and cascade to its children (an
  // email's membership, body and attachments); an UPSERT would show the
  // reference-count triggers a wrong old row in this SQLite. Both go out
  // without waiting for an answer (the INSERT does nothing where the UPDATE
  // found the row), so an undo of many rows waits on the store once.
  if (others.length > 0) {
    const set = (await Promise.all(others.map((c) => schema.quoteColumn(snapshot.table, c))))
      .map((column) => `${column} = ?`)
      .join(", ");
    await tx.exec(`UPDATE ${table} SET ${set} WHERE ${keyed}`, [
      ...others.map((column) => values[column] ?? null),
      ...keyValues,
    ]);
  }
  const columns = Object.keys(values);
  const quoted = await Promise.all(columns.map((c) => schema.quoteColumn(snapshot.table, c)));
  await tx.exec(
    `INSERT INTO ${table} (${quoted.join(", ")}) SELECT ${columns.map(() => "?").join(", ")}
     WHERE NOT EXISTS (SELECT 1 FROM ${table} WHERE ${keyed})`,
    [...columns.map((column) => values[column] ?? null), ...keyValues],
  );
}

/**
 * Puts the rows back as they were, children first (the change captured
 * parents before children). Applying it twice leaves the rows as once.
 */
export async function applyUndo(tx: SqlExecutor, snapshot: UndoSnapshot): Promise<void> {
  const schema = new KnownSchema(tx);
  for (const row of [...snapshot.rowSnapshots].reverse()) await restoreRow(tx, schema, row);
}
