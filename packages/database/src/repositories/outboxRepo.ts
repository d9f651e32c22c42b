import type { SqlValue } from "../drivers/types";
import { decodeDraft, encodeDraft } from "./draftCodec";
import type { QueueRepoOptions } from "./pendingActionRepo";
import { type StoreContext, writeTransaction } from "./storeTx";

export type OutboxStatus = "pending" | "sending" | "sent" | "failed_hard";

export interface OutboxRow {
  id: number;
  accountId: string;
  draft: unknown;
  scheduledSendAt: number | null;
  status: OutboxStatus;
  attempts: number;
  lastAttemptAt: number | null;
  lastError: string | null;
  createdAt: number;
}

interface OutboxSqlRow {
  id: number;
  account_id: string;
  draft_json: string;
  scheduled_send_at: number | null;
  status: OutboxStatus;
  attempts: number;
  last_attempt_at: number | null;
  last_error: string | null;
  created_at: number;
}

const optionalNumber = (value: number | null): number | null => (value == null ? null : Number(value));

function fromSql(row: OutboxSqlRow): OutboxRow {
  return {
    id: Number(row.id),
    accountId: row.account_id,
    draft: decodeDraft(row.draft_json),
    scheduledSendAt: optionalNumber(row.scheduled_send_at),
    status: row.status,
    attempts: Number(row.attempts),
    lastAttemptAt: optionalNumber(row.last_attempt_at),
    lastError: row.last_error,
    createdAt: Number(row.created_at),
  };
}

/** Mail waiting to be sent, send-later included. */
export class OutboxRepo {
  private readonly now: () => number;

  constructor(
    private readonly store: StoreContext,
    options: QueueRepoOptions = {},
  ) {
    this.now = options.now ?? Date.now;
  }

  /** The id comes from the insert itself (see PendingActionRepo.enqueueIn). */
  enqueue(input: { accountId: string; draft: unknown; scheduledSendAt?: number | null }): Promise<number> {
    return writeTransaction(this.store, async (tx) => {
      const [row] = await tx.query<{ id: number }>(
        `INSERT INTO outbox (account_id, draft_json, scheduled_send_at, status, created_at)
         VALUES (?, ?, ?, 'pending', ?) RETURNING id`,
        [input.accountId, encodeDraft(input.draft), input.scheduledSendAt ?? null, this.now()],
      );
      tx.batch.emit({ kind: "outbox", accountId: input.accountId });
      return Number(row?.id);
    });
  }

  private async select(where: string, params: readonly SqlValue[]): Promise<OutboxRow[]> {
    return (await this.store.driver.query<OutboxSqlRow>(`SELECT * FROM outbox ${where}`, params)).map(
      fromSql,
    );
  }

  async get(id: number): Promise<OutboxRow | null> {
    const [row] = await this.select("WHERE id = ?", [id]);
    return row ?? null;
  }

  /** Every row of the account, whatever its status. */
  listForAccount(accountId: string): Promise<OutboxRow[]> {
    return this.select("WHERE account_id = ? ORDER BY id", [accountId]);
  }

  listPending(accountId: string): Promise<OutboxRow[]> {
    return this.listByStatus(accountId, "pending");
  }

  listByStatus(accountId: string, status: OutboxStatus): Promise<OutboxRow[]> {
    return this.select("WHERE account_id = ? AND status = ? ORDER BY id", [accountId, status]);
  }

  /** Pending send-later rows of any account that are due, earliest first. */
  listDueScheduled(now: number): Promise<OutboxRow[]> {
    return this.select(
      "WHERE status = 'pending' AND scheduled_send_at IS NOT NULL AND scheduled_send_at <= ? ORDER BY scheduled_send_at, id",
      [now],
    );
  }

  /** One statement on the row, announced for the row's account; the number of rows it touched. */
  private change(sql: string, params: readonly SqlValue[]): Promise<number> {
    return writeTransaction(this.store, async (tx) => {
      const rows = await tx.query<{ account_id: string }>(`${sql} RETURNING account_id`, params);
      for (const accountId of new Set(rows.map((row) => row.account_id))) {
        tx.batch.emit({ kind: "outbox", accountId });
      }
      return rows.length;
    });
  }

  async markSending(id: number): Promise<void> {
    await this.change(
      "UPDATE outbox SET status = 'sending', last_attempt_at = ?, attempts = attempts + 1 WHERE id = ?",
      [this.now(), id],
    );
  }

  /** After a failed attempt: queued again, with the failure kept for the Outbox screen. */
  async returnToPending(id: number, lastError: string): Promise<void> {
    await this.change("UPDATE outbox SET status = 'pending', last_error = ? WHERE id = ?", [lastError, id]);
  }

  async markFailedHard(id: number, message: string): Promise<void> {
    await this.change(
      "UPDATE outbox SET status = 'failed_hard', last_error = ?, last_attempt_at = ?, attempts = MAX(attempts, 1) WHERE id = ?",
      [message, this.now(), id],
    );
  }

  /**
   * Queues a row again with a fresh count. A row being sent right now is left
   * alone, so a retry can never start a second send of it; false then.
   */
  async retryFailed(id: number): Promise<boolean> {
    const changed = await this.change(
      "UPDATE outbox SET status = 'pending', last_error = NULL, last_attempt_at = NULL, attempts = 0 WHERE id = ? AND status <> 'sending'",
      [id],
    );
    return changed > 0;
  }

  /**
   * Drops a row the user gave up on. A row being sent is left alone (false):
   * the server may be receiving it, so it must not be reported gone.
   */
  async delete(id: number): Promise<boolean> {
    return (await this.change("DELETE FROM outbox WHERE id = ? AND status <> 'sending'", [id])) > 0;
  }

  /** Drops a row whose message went out; the outbox service's end of a send. */
  async deleteSent(id: number): Promise<void> {
    await this.change("DELETE FROM outbox WHERE id = ?", [id]);
  }

  /** At start-up: mail a crash left "sending" goes back to the queue. */
  async recoverSending(): Promise<void> {
    await this.change("UPDATE outbox SET status = 'pending' WHERE status = 'sending'", []);
  }
}
