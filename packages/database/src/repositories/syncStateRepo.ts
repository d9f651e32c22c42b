import type { SqlExecutor } from "../drivers/types";
import type { EventBatch } from "../events/databaseEventBus";
import { type StoreContext, type StoreTx, writeTransaction } from "./storeTx";

export { ACCOUNT_WIDE } from "@corvanta/core/sync/syncStore";

export interface SyncStateRow {
  accountId: string;
  mailboxId: string;
  cursor: string | null;
  lastSyncedAt: number | null;
}

async function writeCursor(
  sql: SqlExecutor,
  events: EventBatch,
  accountId: string,
  mailboxId: string,
  cursor: string | null,
  lastSyncedAt: number | null,
): Promise<void> {
  await sql.exec(
    `INSERT INTO sync_state (account_id, mailbox_id, cursor, last_synced_at) VALUES (?, ?, ?, ?)
     ON CONFLICT(account_id, mailbox_id) DO UPDATE SET cursor = excluded.cursor, last_synced_at = excluded.last_synced_at`,
    [accountId, mailboxId, cursor, lastSyncedAt],
  );
  events.emit({ kind: "sync_state", accountId, mailboxId });
}

/** Per-folder and account-wide delta cursors of the sync engine. */
export class SyncStateRepo {
  constructor(private readonly store: StoreContext) {}

  /** One statement, atomic by itself: no BEGIN and COMMIT round trips around it on every pull. */
  upsert(
    accountId: string,
    mailboxId: string,
    cursor: string | null,
    lastSyncedAt: number | null,
  ): Promise<void> {
    return writeCursor(this.store.driver, this.store.events, accountId, mailboxId, cursor, lastSyncedAt);
  }

  /** Inside another write, so the cursor moves only if that write commits. */
  upsertIn(
    tx: StoreTx,
    accountId: string,
    mailboxId: string,
    cursor: string | null,
    lastSyncedAt: number | null,
  ): Promise<void> {
    return writeCursor(tx, tx.batch, accountId, mailboxId, cursor, lastSyncedAt);
  }

  async get(accountId: string, mailboxId: string): Promise<SyncStateRow | null> {
    const [row] = await this.store.driver.query<{ cursor: string | null; last_synced_at: number | null }>(
      "SELECT cursor, last_synced_at FROM sync_state WHERE account_id = ? AND mailbox_id = ?",
      [accountId, mailboxId],
    );
    if (!row) return null;
    return {
      accountId,
      mailboxId,
      cursor: row.cursor,
      lastSyncedAt: row.last_synced_at == null ? null : Number(row.last_synced_at),
    };
  }

  clearForMailbox(accountId: string, mailboxId: string): Promise<void> {
    return writeTransaction(this.store, async (tx) => {
      await tx.exec("DELETE FROM sync_state WHERE account_id = ? AND mailbox_id = ?", [accountId, mailboxId]);
      tx.batch.emit({ kind: "sync_state", accountId, mailboxId });
    });
  }
}
