import type { DatabaseDriver, SqlExecutor } from "../drivers/types";
import { heldReadFlagsOf, holdReadFlagsIn, readHeldFlagsIn } from "./heldReadFlags";
import { applyUndo, type RowSnapshot, type UndoSnapshot } from "./undoSnapshot";

/** The undo record of one optimistic local change; linked to exactly one queued row. */
export interface MutationJournalRow {
  /** UUID of the mutation: also the latch value on the rows it changed. */
  id: string;
  accountId: string;
  kind: string;
  undoSnapshot: UndoSnapshot;
  pendingActionId: number | null;
  outboxId: number | null;
  createdAtMs: number;
}

interface JournalSqlRow {
  id: string;
  account_id: string;
  kind: string;
  undo_snapshot: string;
  pending_action_id: number | null;
  outbox_id: number | null;
  created_at_ms: number;
}

/**
 * The entry as stored: a change that held read flags in the store says so,
 * and they follow its own rows. The key keeps the name it was first stored
 * under, when whole rows were held.
 */
interface StoredUndoSnapshot {
  rowSnapshots: RowSnapshot[];
  heldEmailRows?: boolean;
}

function fromSql(row: JournalSqlRow, undoSnapshot: UndoSnapshot): MutationJournalRow {
  return {
    id: row.id,
    accountId: row.account_id,
    kind: row.kind,
    undoSnapshot,
    pendingActionId: row.pending_action_id == null ? null : Number(row.pending_action_id),
    outboxId: row.outbox_id == null ? null : Number(row.outbox_id),
    createdAtMs: Number(row.created_at_ms),
  };
}

const SELECT_JOURNAL = "SELECT j.* FROM mutation_journal j";
const PENDING_LINK = "FROM pending_actions p WHERE p.id = j.pending_action_id";
const OUTBOX_LINK = "FROM outbox o WHERE o.id = j.outbox_id";
const OLDEST_FIRST = "ORDER BY j.created_at_ms, j.id";

/** The mutation runner's private undo records: no events. */
export class MutationJournalRepo {
  constructor(private readonly driver: DatabaseDriver) {}

  /**
   * In the transaction that applies the change, so both commit together; it
   * takes the rows the change held with `holdReadFlagsIn` after its own.
   */
  async insertIn(tx: SqlExecutor, input: MutationJournalRow): Promise<void> {
    const { rowSnapshots, rowsHeldInStore } = input.undoSnapshot;
    const stored: StoredUndoSnapshot = rowsHeldInStore
      ? { rowSnapshots, heldEmailRows: true }
      : { rowSnapshots };
    await tx.exec(
      `INSERT INTO mutation_journal (id, account_id, kind, undo_snapshot, pending_action_id, outbox_id, created_at_ms)
       VALUES (?, ?, ?, ?, ?, ?, ?)`,
      [
        input.id,
        input.accountId,
        input.kind,
        JSON.stringify(stored),
        input.pendingActionId,
        input.outboxId,
        input.createdAtMs,
      ],
    );
  }

  /** Holds the messages' read flags and latches, as they are now, for the journal row `journalId` of this transaction. */
  holdReadFlagsIn(
    tx: SqlExecutor,
    journalId: string,
    accountId: string,
    emailIds: readonly string[],
  ): Promise<void> {
    return holdReadFlagsIn(tx, journalId, accountId, emailIds);
  }

  /** The flags held so far for `journalId`, as a table for a statement inside its transaction. */
  heldReadFlags(journalId: string): { sql: string; params: string[] } {
    return heldReadFlagsOf(journalId);
  }

  insert(input: MutationJournalRow): Promise<void> {
    return this.driver.transaction((tx) => this.insertIn(tx, input));
  }

  private async select(where: string, params: (string | number)[] = []): Promise<MutationJournalRow[]> {
    const rows = (await this.driver.query<JournalSqlRow>(`${SELECT_JOURNAL} ${where}`, params)).map(
      (row) => ({
        row,
        stored: JSON.parse(row.undo_snapshot) as StoredUndoSnapshot,
      }),
    );
    const held = await readHeldFlagsIn(
      this.driver,
      rows.filter(({ stored }) => stored.heldEmailRows === true).map(({ row }) => row.id),
    );
    return rows.map(({ row, stored }) =>
      fromSql(row, { rowSnapshots: [...stored.rowSnapshots, ...(held.get(row.id) ?? [])] }),
    );
  }

  async get(id: string): Promise<MutationJournalRow | null> {
    const [row] = await this.select("WHERE j.id = ?", [id]);
    return row ?? null;
  }

  async getByPendingActionId(id: number): Promise<MutationJournalRow | null> {
    const [row] = await this.select(`WHERE j.pending_action_id = ? ${OLDEST_FIRST} LIMIT 1`, [id]);
    return row ?? null;
  }

  async getByOutboxId(id: number): Promise<MutationJournalRow | null> {
    const [row] = await this.select(`WHERE j.outbox_id = ? ${OLDEST_FIRST} LIMIT 1`, [id]);
    return row ?? null;
  }

  /** Records whose linked row is gone: the process stopped between the two deletes. */
  listOrphans(): Promise<MutationJournalRow[]> {
    return this.select(
      `WHERE (j.pending_action_id IS NOT NULL AND NOT EXISTS (SELECT 1 ${PENDING_LINK}))
          OR (j.outbox_id IS NOT NULL AND NOT EXISTS (SELECT 1 ${OUTBOX_LINK})) ${OLDEST_FIRST}`,
    );
  }

  listLinkedFailedHard(): Promise<MutationJournalRow[]> {
    return this.select(
      `WHERE EXISTS (SELECT 1 ${PENDING_LINK} AND p.status = 'failed_hard')
          OR EXISTS (SELECT 1 ${OUTBOX_LINK} AND o.status = 'failed_hard') ${OLDEST_FIRST}`,
    );
  }

  delete(id: string): Promise<void> {
    return this.deleteIn(this.driver, id);
  }

  async deleteIn(tx: SqlExecutor, id: string): Promise<void> {
    await tx.exec("DELETE FROM mutation_journal WHERE id = ?", [id]);
  }

  /** Restores rows in place and deletes rows the change inserted. */
  applyUndoIn(tx: SqlExecutor, snapshot: UndoSnapshot): Promise<void> {
    return applyUndo(tx, snapshot);
  }
}
