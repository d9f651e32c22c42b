import { execPipelinedInTurns, type Statement } from "../drivers/pipelined";
import type { DatabaseDriver, SqlValue } from "../drivers/types";
import { type EmailRow, ENVELOPE_COLUMNS, envelopeValues, SERVER_OWNED_COLUMNS } from "./emailRow";
import { chunked, rowPlaceholders } from "./sqlLists";

/** Rows per multi-row INSERT (31 columns each). */
export const ENVELOPE_CHUNK = 50;

// On an existing row: the provider's columns are taken; read and starred
// states are kept while a local change awaits the provider (the latch);
// snoozed_until, body_hydrated and local_intent_id are never written here.
const ON_CONFLICT = `ON CONFLICT(account_id, id) DO UPDATE SET ${[
  ...SERVER_OWNED_COLUMNS.map((column) => `${column} = excluded.${column}`),
  ...["is_read", "is_starred"].map(
    (column) =>
      `${column} = CASE WHEN emails.local_intent_id IS NOT NULL THEN emails.${column} ELSE excluded.${column} END`,
  ),
].join(", ")}`;

const upsertTexts = new Map<number, string>();

/** The upsert of `rows` rows; one text per row count, built once. */
function upsertStatement(rows: number): string {
  let text = upsertTexts.get(rows);
  if (text === undefined) {
    text = `INSERT INTO emails (${ENVELOPE_COLUMNS.join(", ")}) VALUES ${rowPlaceholders(rows, ENVELOPE_COLUMNS.length)} ${ON_CONFLICT}`;
    upsertTexts.set(rows, text);
  }
  return text;
}

/** Every row's values in one list, without a list per row. */
function valuesOf(rows: readonly EmailRow[]): SqlValue[] {
  const values: SqlValue[] = [];
  for (const row of rows) values.push(...envelopeValues(row));
  return values;
}

/** The envelope upsert of every sync path, 50 rows per statement, each statement built as it is sent. */
export async function upsertEnvelopes(tx: DatabaseDriver, rows: readonly EmailRow[]): Promise<void> {
  await execPipelinedInTurns(tx, upsertStatements(rows));
}

function* upsertStatements(rows: readonly EmailRow[]): Generator<Statement> {
  for (const chunk of chunked(rows, ENVELOPE_CHUNK)) yield [upsertStatement(chunk.length), valuesOf(chunk)];
}

const SERVER_COLUMN_INDEXES = SERVER_OWNED_COLUMNS.map((column) => ENVELOPE_COLUMNS.indexOf(column));

const UPDATE_SERVER_COLUMNS = `UPDATE emails SET ${SERVER_OWNED_COLUMNS.map((c) => `${c} = ?`).join(", ")}
  WHERE account_id = ? AND id = ?`;

/** A latched row takes the provider's columns only: flags, snooze and membership stay. */
export async function updateServerColumns(tx: DatabaseDriver, row: EmailRow): Promise<void> {
  const values = envelopeValues(row);
  await tx.exec(UPDATE_SERVER_COLUMNS, [
    ...SERVER_COLUMN_INDEXES.map((i) => values[i] ?? null),
    row.accountId,
    row.id,
  ]);
}
