import { normalizeSenderAddress } from "@corvanta/core/rendering/remoteContentPolicy";

import { type StoreContext, writeTransaction } from "./storeTx";

export interface SenderPermissionRow {
  accountId: string;
  email: string;
  feature: string;
  value: string;
  decidedAt: number;
}

export interface SenderPermissionsRepoOptions {
  now?: () => number;
}

interface StoredRow {
  account_id: string;
  email: string;
  feature: string;
  value: string;
  decided_at: number;
}

const fromStored = (row: StoredRow): SenderPermissionRow => ({
  accountId: row.account_id,
  email: row.email,
  feature: row.feature,
  value: row.value,
  decidedAt: Number(row.decided_at),
});

/** What the user decided per sender and account (today: whether remote content may load). */
export class SenderPermissionsRepo {
  private readonly now: () => number;

  constructor(
    private readonly store: StoreContext,
    options: SenderPermissionsRepoOptions = {},
  ) {
    this.now = options.now ?? Date.now;
  }

  async get(accountId: string, email: string, feature: string): Promise<string | null> {
    const [row] = await this.store.driver.query<{ value: string }>(
      "SELECT value FROM sender_permissions WHERE account_id = ? AND email = ? AND feature = ?",
      [accountId, normalizeSenderAddress(email), feature],
    );
    return row?.value ?? null;
  }

  set(accountId: string, email: string, feature: string, value: string): Promise<void> {
    return writeTransaction(this.store, async (tx) => {
      await tx.exec(
        `INSERT INTO sender_permissions (account_id, email, feature, value, decided_at) VALUES (?, ?, ?, ?, ?)
         ON CONFLICT (account_id, email, feature) DO UPDATE SET value = excluded.value, decided_at = excluded.decided_at`,
        [accountId, normalizeSenderAddress(email), feature, value, this.now()],
      );
      tx.batch.emit({ kind: "sender_permissions", accountId });
    });
  }

  /** By address, then feature when no feature is given. */
  async list(accountId: string, feature?: string): Promise<SenderPermissionRow[]> {
    const rows =
      feature === undefined
        ? await this.store.driver.query<StoredRow>(
            "SELECT * FROM sender_permissions WHERE account_id = ? ORDER BY email, feature",
            [accountId],
          )
        : await this.store.driver.query<StoredRow>(
            "SELECT * FROM sender_permissions WHERE account_id = ? AND feature = ? ORDER BY email",
            [accountId, feature],
          );
    return rows.map(fromStored);
  }
}
