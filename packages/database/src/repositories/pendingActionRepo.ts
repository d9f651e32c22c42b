import type { SqlExecutor, SqlValue } from "../drivers/types";
import { type StoreContext, writeTransaction } from "./storeTx";

export type PendingActionStatus = "pending" | "in_flight" | "blocked" | "failed_hard";

export interface PendingActionRow {
  id: number;
  accountId: string;
  op: string;
  payload: unknown;
  status: PendingActionStatus;
  attempts: number;
  lastAttemptAt: number | null;
  lastError: string | null;
  blockedByActionId: number | null;
  /** Never stored. */
  result: null;
  createdAt: number;
}

export interface EnqueueActionInput {
  accountId: string;
  op: string;
  payload: unknown;
  blockedByActionId?: number | null;
  status?: PendingActionStatus;
}

interface ActionSqlRow {
  id: number;
  account_id: string;
  op: string;
  payload_json: string;
  status: PendingActionStatus;
  attempts: number;
  last_attempt_at: number | null;
  last_error: string | null;
  blocked_by_action_id: number | null;
  created_at: number;
}

function fromSql(row: ActionSqlRow): PendingActionRow {
  return {
    id: Number(row.id),
    accountId: row.account_id,
    op: row.op,
    payload: JSON.parse(row.payload_json) as unknown,
    status: row.status,
    attempts: Number(row.attempts),
    lastAttemptAt: row.last_attempt_at == null ? null : Number(row.last_attempt_at),
    lastError: row.last_error,
    blockedByActionId: row.blocked_by_action_id == null ? null : Number(row.blocked_by_action_id),
    result: null,
    createdAt: Number(row.created_at),
  };
}

export interface QueueRepoOptions {
  now?: () => number;
}

/** Provider actions queued by the user's triage, run in order per account. */
export class PendingActionRepo {
  private readonly now: () => number;

  constructor(
    private readonly store: StoreContext,
    options: QueueRepoOptions = {},
  ) {
    this.now = options.now ?? Date.now;
  }

  enqueue(input: EnqueueActionInput): Promise<number> {
    return writeTransaction(this.store, async (tx) => {
      const id = await this.enqueueIn(tx, input);
      tx.batch.emit({ kind: "pending_actions", accountId: input.accountId });
      return id;
    });
  }

  /**
   * Inside the caller's transaction, without an event (the caller's batch
   * announces it). The id comes from the insert itself, so a statement of
   * the other page on the shared connection cannot swap it.
   */
  async enqueueIn(tx: SqlExecutor, input: EnqueueActionInput): Promise<number> {
    const [row] = await tx.query<{ id: number }>(
      `INSERT INTO pending_actions (account_id, op, payload_json, status, blocked_by_action_id, created_at)
       VALUES (?, ?, ?, ?, ?, ?) RETURNING id`,
      [
        input.accountId,
        input.op,
        JSON.stringify(input.payload ?? null),
        input.status ?? "pending",
        input.blockedByActionId ?? null,
        this.now(),
      ],
    );
    return Number(row?.id);
  }

  async get(id: number): Promise<PendingActionRow | null> {
    const [row] = await this.store.driver.query<ActionSqlRow>("SELECT * FROM pending_actions WHERE id = ?", [
      id,
    ]);
    return row ? fromSql(row) : null;
  }

  async listPending(accountId: string): Promise<PendingActionRow[]> {
    const rows = await this.store.driver.query<ActionSqlRow>(
      "SELECT * FROM pending_actions WHERE account_id = ? AND status = 'pending' ORDER BY id",
      [accountId],
    );
    return rows.map(fromSql);
  }

  /** The account's actions that gave up, oldest first: the failure banner's rows. */
  async listFailed(accountId: string): Promise<PendingActionRow[]> {
    const rows = await this.store.driver.query<ActionSqlRow>(
      "SELECT * FROM pending_actions WHERE account_id = ? AND status = 'failed_hard' ORDER BY id ASC",
      [accountId],
    );
    return rows.map(fromSql);
  }

  /** One UPDATE of the row, announced for the row's account. */
  private move(id: number, assignments: string, params: readonly SqlValue[]): Promise<void> {
    return writeTransaction(this.store, async (tx) => {
      const [row] = await tx.query<{ account_id: string }>(
        `UPDATE pending_actions SET ${assignments} WHERE id = ? RETURNING account_id`,
        [...params, id],
      );
      if (row) tx.batch.emit({ kind: "pending_actions", accountId: row.account_id });
    });
  }

  markInFlight(id: number): Promise<void> {
    return this.move(id, "status = 'in_flight', last_attempt_at = ?, attempts = attempts + 1", [this.now()]);
  }

  markFailedHard(id: number, message: string): Promise<void> {
    return this.move(
      id,
      "status = 'failed_hard', last_error = ?, last_attempt_at = ?, attempts = MAX(attempts, 1)",
      [message, this.now()],
    );
  }

  retryFailed(id: number): Promise<void> {
    return this.move(id, "status = 'pending', last_error = NULL, last_attempt_at = NULL, attempts = 0", []);
  }

  /** No event: the queue's own bookkeeping. */
  async markPending(id: number): Promise<void> {
    await this.store.driver.exec(
      "UPDATE pending_actions SET status = 'pending', last_error = NULL WHERE id = ?",
      [id],
    );
  }

  /** At start-up: rows a crash left in flight run again. Answers the affected accounts. */
  recoverInFlight(): Promise<string[]> {
    return writeTransaction(this.store, async (tx) => {
      const rows = await tx.query<{ account_id: string }>(
        "UPDATE pending_actions SET status = 'pending' WHERE status = 'in_flight' RETURNING account_id",
      );
      const accounts = [...new Set(rows.map((row) => row.account_id))];
      for (const accountId of accounts) tx.batch.emit({ kind: "pending_actions", accountId });
      return accounts;
    });
  }

  /**
   * Releases the rows waiting for this one, then deletes it; in this order,
   * since the blocker reference cascades on delete and would take them along.
   * The provider's result is not stored.
   */
  complete(id: number): Promise<void> {
    return writeTransaction(this.store, async (tx) => {
      await tx.exec(
        "UPDATE pending_actions SET status = 'pending', blocked_by_action_id = NULL WHERE blocked_by_action_id = ?",
        [id],
      );
      const [row] = await tx.query<{ account_id: string }>(
        "DELETE FROM pending_actions WHERE id = ? RETURNING account_id",
        [id],
      );
      if (row) tx.batch.emit({ kind: "pending_actions", accountId: row.account_id });
    });
  }

  /** Before the account itself goes, so the queue reports no failure for it. */
  deleteForAccount(accountId: string): Promise<void> {
    return writeTransaction(this.store, async (tx) => {
      await tx.exec("DELETE FROM pending_actions WHERE account_id = ?", [accountId]);
      tx.batch.emit({ kind: "pending_actions", accountId });
    });
  }
}
