import type { SqlExecutor, SqlRow } from "../drivers/types";
import { chunked, placeholders } from "./sqlLists";
import type { RowSnapshot } from "./undoSnapshot";

/**
 * Undo rows of a read change, held inside the store. A change of many
 * messages would otherwise read every row to the page and send it back as
 * the undo entry; here each message's read flag, snooze and latch are copied
 * as they stand into `mutation_journal_read_flags`, under the journal row's
 * id, in the change's own transaction (a rollback takes them too), and they
 * are deleted with their journal row. The journal entry only says that it
 * has them.
 *
 * The undo puts back the flag and the latch, the two columns the change
 * writes, and nothing else: a sync may have written the rest meanwhile. The
 * snooze is held for the change's count shift, which reads the rows as they
 * were, and is never put back.
 */

const HELD = "mutation_journal_read_flags";

/** Ids bound per statement: under SQLite's bound-parameter limit. */
const IDS_PER_STATEMENT = 400;

/** A held row as the undo entry's snapshot of it: the message's key, its flag and its latch. */
function snapshotOf(row: SqlRow): RowSnapshot {
  return {
    table: "emails",
    primaryKey: { account_id: String(row.account_id), id: String(row.id) },
    before: {
      is_read: Number(row.is_read),
      local_intent_id: row.local_intent_id == null ? null : String(row.local_intent_id),
    },
  };
}

/**
 * Holds, for `journalId`, the read flags of `emailIds` as they are now, in
 * that order; ids with no row are skipped.
 */
export async function holdReadFlagsIn(
  tx: SqlExecutor,
  journalId: string,
  accountId: string,
  emailIds: readonly string[],
): Promise<void> {
  // Every id is bound (message ids may hold any character, NUL included);
  // each is numbered so the rows keep the order given. The numbers count
  // from a bound start, so every whole slice is one statement text, which
  // the host prepares once.
  let start = 0;
  for (const slice of chunked(emailIds, IDS_PER_STATEMENT)) {
    const wanted = slice.map((_, n) => `(${n}, ?)`).join(", ");
    await tx.exec(
      `WITH wanted(n, id) AS (VALUES ${wanted})
       INSERT INTO ${HELD} (journal_id, seq, account_id, id, is_read, snoozed_until, local_intent_id)
       SELECT ?, ? + wanted.n, e.account_id, e.id, e.is_read, e.snoozed_until, e.local_intent_id
       FROM wanted JOIN emails e ON e.account_id = ? AND e.id = wanted.id`,
      [...slice, journalId, start, accountId],
    );
    start += slice.length;
  }
}

/**
 * The flags held for `journalId` as a table of `account_id`, `id`,
 * `is_read`, `snoozed_until` and `local_intent_id`, for a statement inside
 * the change's transaction.
 */
export function heldReadFlagsOf(journalId: string): { sql: string; params: string[] } {
  return { sql: `SELECT * FROM ${HELD} WHERE journal_id = ?`, params: [journalId] };
}

/** The flags held for each of `journalIds`, as snapshots in the order they were held. */
export async function readHeldFlagsIn(
  tx: SqlExecutor,
  journalIds: readonly string[],
): Promise<Map<string, RowSnapshot[]>> {
  const held = new Map<string, RowSnapshot[]>();
  for (const slice of chunked(journalIds, IDS_PER_STATEMENT)) {
    const rows = await tx.query(
      `SELECT * FROM ${HELD} WHERE journal_id IN (${placeholders(slice.length)}) ORDER BY journal_id, seq`,
      slice,
    );
    for (const row of rows) {
      const journalId = String(row.journal_id);
      const list = held.get(journalId) ?? [];
      list.push(snapshotOf(row));
      held.set(journalId, list);
    }
  }
  return held;
}
