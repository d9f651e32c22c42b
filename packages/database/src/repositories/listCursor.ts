import type { SqlValue } from "../drivers/types";

/** A condition with its parameters, to be joined into a WHERE clause. */
export interface Condition {
  sql: string;
  params: SqlValue[];
}

/**
 * Rows strictly before (time, id) in a newest-first list: earlier, or at the
 * same time with a smaller id. No time means no cursor.
 */
export function beforeCursor(
  timeColumn: string,
  idColumn: string,
  time: number | null | undefined,
  id: string | null | undefined,
): Condition | null {
  if (time == null) return null;
  if (id == null) return { sql: `${timeColumn} < ?`, params: [time] };
  return {
    sql: `(${timeColumn} < ? OR (${timeColumn} = ? AND ${idColumn} < ?))`,
    params: [time, time, id],
  };
}

/**
 * `beforeCursor` as one row-value comparison, which SQLite reads as a range
 * of an index on (…, time, id): the walk starts at the cursor rather than
 * passing every newer row. Only for columns that hold no NULL.
 */
export function beforeIndexedCursor(
  timeColumn: string,
  idColumn: string,
  time: number | null | undefined,
  id: string | null | undefined,
): Condition | null {
  if (time == null) return null;
  if (id == null) return { sql: `${timeColumn} < ?`, params: [time] };
  return { sql: `(${timeColumn}, ${idColumn}) < (?, ?)`, params: [time, id] };
}

/** Rows strictly after (time, id) in an oldest-first list. */
export function afterCursor(
  timeColumn: string,
  idColumn: string,
  time: number | null | undefined,
  id: string | null | undefined,
): Condition | null {
  if (time == null) return null;
  if (id == null) return { sql: `${timeColumn} > ?`, params: [time] };
  return {
    sql: `(${timeColumn} > ? OR (${timeColumn} = ? AND ${idColumn} > ?))`,
    params: [time, time, id],
  };
}

/** "WHERE a AND b" of the conditions that are present, with their parameters in order. */
export function whereAll(conditions: readonly (Condition | null)[]): Condition {
  const present = conditions.filter((c): c is Condition => c !== null);
  return {
    sql: present.length === 0 ? "" : `WHERE ${present.map((c) => c.sql).join(" AND ")}`,
    params: present.flatMap((c) => c.params),
  };
}
