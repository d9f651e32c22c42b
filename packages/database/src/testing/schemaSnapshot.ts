import type { DatabaseDriver } from "../drivers/types";

/**
 * A store's schema as SQLite reports it (pragmas, not the statements that made
 * it), in a plain form that a test can compare with a table written by hand.
 */
export interface TableShape {
  kind: "rowid" | "without rowid" | "virtual";
  /** In table order: "name TYPE[ NOT NULL][ DEFAULT value]". */
  columns: string[];
  primaryKey: string[];
  /** "(from, ...) -> table(to, ...)[ ON DELETE action]". */
  foreignKeys: string[];
}

export interface IndexShape {
  table: string;
  /** Key columns, each with its collation (other than BINARY) and DESC. */
  columns: string;
  unique: boolean;
  /** The partial index's condition, white space collapsed. */
  where?: string;
}

export interface SchemaSnapshot {
  tables: Record<string, TableShape>;
  indexes: Record<string, IndexShape>;
  /** Trigger name to "AFTER <event> ON <table>". */
  triggers: Record<string, string>;
}

interface ColumnInfo {
  name: string;
  type: string;
  notnull: number;
  dflt_value: string | null;
  pk: number;
  hidden: number;
}

interface ForeignKeyInfo {
  id: number;
  table: string;
  from: string;
  to: string | null;
  on_delete: string;
}

interface IndexListEntry {
  name: string;
  unique: number;
  origin: string;
  partial: number;
}

interface IndexColumn {
  name: string;
  desc: number;
  coll: string;
  key: number;
}

const collapse = (text: string) => text.replace(/\s+/g, " ").trim();

function columnText(c: ColumnInfo): string {
  return [c.name, c.type, c.notnull ? "NOT NULL" : "", c.dflt_value === null ? "" : `DEFAULT ${c.dflt_value}`]
    .filter(Boolean)
    .join(" ");
}

function foreignKeyTexts(rows: ForeignKeyInfo[]): string[] {
  const byId = new Map<number, ForeignKeyInfo[]>();
  for (const row of rows) byId.set(row.id, [...(byId.get(row.id) ?? []), row]);
  return [...byId.values()]
    .map((parts) => {
      const [first] = parts as [ForeignKeyInfo];
      const action = first.on_delete === "NO ACTION" ? "" : ` ON DELETE ${first.on_delete}`;
      const from = parts.map((p) => p.from).join(", ");
      const to = parts.map((p) => p.to ?? "").join(", ");
      return `(${from}) -> ${first.table}(${to})${action}`;
    })
    .sort();
}

async function tableShape(driver: DatabaseDriver, name: string, type: string, wr: number) {
  const columns = (await driver.query<ColumnInfo>("SELECT * FROM pragma_table_xinfo(?)", [name])).filter(
    (c) => c.hidden === 0,
  );
  const shape: TableShape = {
    kind: type === "virtual" ? "virtual" : wr ? "without rowid" : "rowid",
    columns: columns.map(columnText),
    primaryKey: columns
      .filter((c) => c.pk > 0)
      .sort((a, b) => a.pk - b.pk)
      .map((c) => c.name),
    foreignKeys: foreignKeyTexts(
      await driver.query<ForeignKeyInfo>("SELECT * FROM pragma_foreign_key_list(?)", [name]),
    ),
  };
  return shape;
}

async function indexShapes(driver: DatabaseDriver, table: string, into: Record<string, IndexShape>) {
  const list = await driver.query<IndexListEntry>("SELECT * FROM pragma_index_list(?)", [table]);
  for (const index of list.filter((i) => i.origin === "c")) {
    const keys = (await driver.query<IndexColumn>("SELECT * FROM pragma_index_xinfo(?)", [index.name]))
      .filter((c) => c.key === 1)
      .map((c) =>
        [c.name, c.coll === "BINARY" ? "" : `COLLATE ${c.coll}`, c.desc ? "DESC" : ""]
          .filter(Boolean)
          .join(" "),
      );
    const shape: IndexShape = { table, columns: keys.join(", "), unique: index.unique === 1 };
    if (index.partial) {
      const [row] = await driver.query<{ sql: string }>(
        "SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?",
        [index.name],
      );
      shape.where = collapse(row?.sql.replace(/^[\s\S]*\bWHERE\b/i, "") ?? "");
    }
    into[index.name] = shape;
  }
}

async function triggerShapes(driver: DatabaseDriver): Promise<Record<string, string>> {
  const rows = await driver.query<{ name: string; sql: string }>(
    "SELECT name, sql FROM sqlite_master WHERE type = 'trigger'",
  );
  const triggers: Record<string, string> = {};
  for (const { name, sql } of rows) {
    const head =
      /\b((?:BEFORE|AFTER|INSTEAD OF)\s+(?:INSERT|DELETE|UPDATE(?:\s+OF\s+[\w\s,]+?)?)\s+ON\s+\w+)/i.exec(
        sql,
      );
    triggers[name] = collapse(head?.[1] ?? sql);
  }
  return triggers;
}

/** Every table of the main schema except SQLite's own and the shadow tables of virtual tables. */
export async function schemaSnapshot(driver: DatabaseDriver): Promise<SchemaSnapshot> {
  const tables = await driver.query<{ name: string; type: string; wr: number }>(
    "SELECT name, type, wr FROM pragma_table_list WHERE schema = 'main' AND type IN ('table', 'virtual') AND name NOT LIKE 'sqlite_%' ORDER BY name",
  );
  const snapshot: SchemaSnapshot = { tables: {}, indexes: {}, triggers: await triggerShapes(driver) };
  for (const { name, type, wr } of tables) {
    snapshot.tables[name] = await tableShape(driver, name, type, wr);
    await indexShapes(driver, name, snapshot.indexes);
  }
  return snapshot;
}
