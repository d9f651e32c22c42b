import type { PersistedVaultMutation } from "@corvanta/core/platform/vault/vaultOutboxTypes";

import type { StoreContext } from "./storeTx";

interface VaultOutboxSqlRow {
  key: string;
  op: string;
  mutation_json: string;
  enqueued_at: number;
  attempts: number;
  idempotency_key: string | null;
}

function carriesCredentials(mutationJson: string): boolean {
  try {
    const mutation = JSON.parse(mutationJson) as { op?: unknown; account?: { secret?: unknown } };
    return mutation.op === "upsertAccount" && mutation.account?.secret !== undefined;
  } catch {
    return false;
  }
}

/** The vault outbox's rows: mutations waiting for the backend, never with credentials. */
export class VaultOutboxRepo {
  constructor(private readonly store: Pick<StoreContext, "driver">) {}

  async loadAll(): Promise<PersistedVaultMutation[]> {
    const rows = await this.store.driver.query<VaultOutboxSqlRow>(
      "SELECT key, op, mutation_json, enqueued_at, attempts, idempotency_key FROM vault_outbox ORDER BY enqueued_at ASC",
    );
    return rows.map((row) => ({
      key: row.key,
      op: row.op,
      mutationJson: row.mutation_json,
      enqueuedAt: Number(row.enqueued_at),
      attempts: Number(row.attempts),
      idempotencyKey: row.idempotency_key,
    }));
  }

  upsert(row: PersistedVaultMutation): Promise<void> {
    if (carriesCredentials(row.mutationJson)) {
      // Credentials never reach the disk through the outbox.
      return Promise.reject(new Error(`vault_outbox: refusing a row with credentials for key=${row.key}`));
    }
    return this.store.driver.exec(
      `INSERT INTO vault_outbox (key, op, mutation_json, enqueued_at, attempts, idempotency_key)
       VALUES (?, ?, ?, ?, ?, ?)
       ON CONFLICT(key) DO UPDATE SET op = excluded.op, mutation_json = excluded.mutation_json,
         enqueued_at = excluded.enqueued_at, attempts = excluded.attempts, idempotency_key = excluded.idempotency_key`,
      [row.key, row.op, row.mutationJson, row.enqueuedAt, row.attempts, row.idempotencyKey],
    );
  }

  delete(key: string): Promise<void> {
    return this.store.driver.exec("DELETE FROM vault_outbox WHERE key = ?", [key]);
  }

  clear(): Promise<void> {
    return this.store.driver.exec("DELETE FROM vault_outbox");
  }
}
