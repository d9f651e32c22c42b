import type { DatabaseDriver, SqlValue } from "./drivers/types";

interface SchemaEntry {
  type: "table" | "index" | "trigger" | "view";
  name: string;
  sql: string | null;
}

interface Column {
  name: string;
  hidden: number;
}

const CHUNK_ROWS = 500;

function quote(name: string): string {
  return `"${name.replaceAll('"', '""')}"`;
}

async function schemaOf(source: DatabaseDriver): Promise<SchemaEntry[]> {
  return source.query<SchemaEntry>(
    "SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY rowid",
  );
}

/**
 * The tables a virtual table keeps its data in (such as a full-text index's).
 * Making the virtual table again makes them, and copying its rows through its
 * columns fills them, so they are not copied themselves.
 */
async function shadowTables(source: DatabaseDriver): Promise<Set<string>> {
  const rows = await source.query<{ name: string }>(
    "SELECT name FROM pragma_table_list WHERE schema = 'main' AND type = 'shadow'",
  );
  return new Set(rows.map((r) => r.name));
}

/**
 * What a copy reads back: each table's row count. Verified inside the
 * target's transaction, so a copy that does not match is rolled back.
 */
export type TableCounts = Record<string, number>;

async function tableCounts(driver: DatabaseDriver, tables: readonly string[]): Promise<TableCounts> {
  const counts: TableCounts = {};
  for (const table of tables) {
    const [row] = await driver.query<{ n: number }>(`SELECT COUNT(*) AS n FROM ${quote(table)}`);
    counts[table] = row?.n ?? 0;
  }
  return counts;
}

// Integers travel as decimal text and are cast back, since JSON numbers in
// the page lose digits beyond 2^53.
async function copyRows(
  source: DatabaseDriver,
  tx: DatabaseDriver,
  table: string,
  sql: string,
): Promise<void> {
  const columns = (await source.query<Column>(`PRAGMA table_xinfo(${quote(table)})`))
    .filter((c) => c.hidden === 0)
    .map((c) => c.name);
  const withRowid =
    !/\bWITHOUT\s+ROWID\b/i.test(sql) &&
    !columns.some((c) => ["rowid", "_rowid_", "oid"].includes(c.toLowerCase()));
  const copied = withRowid ? ["rowid", ...columns] : columns;
  const selectList = copied
    .map((c, i) => {
      const q = c === "rowid" && withRowid && i === 0 ? "rowid" : quote(c);
      return `typeof(${q}) AS t${i}, CASE WHEN typeof(${q})='integer' THEN CAST(${q} AS TEXT) ELSE ${q} END AS v${i}`;
    })
    .join(", ");
  const targetColumns = copied.map((c, i) => (c === "rowid" && i === 0 ? "rowid" : quote(c))).join(", ");
  const values = copied
    .map(
      (_, i) =>
        `CASE WHEN ?${2 * i + 1}='integer' THEN CAST(?${2 * i + 2} AS INTEGER) ELSE ?${2 * i + 2} END`,
    )
    .join(", ");
  const insert = `INSERT INTO ${quote(table)} (${targetColumns}) VALUES (${values})`;
  const order = withRowid ? " ORDER BY rowid" : "";
  for (let offset = 0; ; offset += CHUNK_ROWS) {
    const rows = await source.query(
      `SELECT ${selectList} FROM ${quote(table)}${order} LIMIT ${CHUNK_ROWS} OFFSET ${offset}`,
    );
    for (const row of rows) {
      const params: SqlValue[] = [];
      copied.forEach((_, i) => {
        const value = row[`v${i}`];
        params.push(
          row[`t${i}`] as string,
          Array.isArray(value) ? Uint8Array.from(value as number[]) : (value as SqlValue),
        );
      });
      await tx.exec(insert, params);
    }
    if (rows.length < CHUNK_ROWS) return;
  }
}

/**
 * Copies every table, index, trigger and view of `source` into the empty
 * `target` in one transaction, and checks the row counts before committing.
 * Virtual tables must keep their own content (a full-text table with its
 * default content table does).
 */
export async function copyDatabase(source: DatabaseDriver, target: DatabaseDriver): Promise<TableCounts> {
  const schema = await schemaOf(source);
  const shadow = await shadowTables(source);
  const tables = schema.filter((e) => e.type === "table" && !shadow.has(e.name));
  const expected = await tableCounts(
    source,
    tables.map((t) => t.name),
  );
  return target.transaction(async (tx) => {
    // Foreign keys are checked at commit, so rows may arrive in any table order.
    await tx.exec("PRAGMA defer_foreign_keys = ON");
    for (const table of tables) await tx.exec(table.sql ?? "");
    for (const table of tables) await copyRows(source, tx, table.name, table.sql ?? "");
    for (const entry of schema) {
      if (entry.type !== "table" && entry.sql) await tx.exec(entry.sql);
    }
    const copied = await tableCounts(
      tx,
      tables.map((t) => t.name),
    );
    for (const table of tables) {
      if (copied[table.name] !== expected[table.name]) {
        throw new Error(
          `database copy: ${table.name} has ${copied[table.name]} rows after the copy, expected ${expected[table.name]}`,
        );
      }
    }
    return copied;
  });
}
