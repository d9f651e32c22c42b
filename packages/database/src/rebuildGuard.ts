import type { DatabaseDriver } from "./drivers/types";

/** Tables whose rows exist nowhere else: queued actions, unsent mail, queued vault writes. */
export const LOCAL_ONLY_QUEUE_TABLES = ["pending_actions", "outbox", "vault_outbox"] as const;

export class UnsafePlaintextDatabaseRebuildError extends Error {
  override readonly name = "UnsafePlaintextDatabaseRebuildError";
  constructor(readonly counts: Readonly<Record<string, number>>) {
    const entries = Object.entries(counts).map(([table, count]) => `${table}=${count}`);
    super(`local-only SQLite work is pending: ${entries.join(", ")}`);
  }
}

/** Throws when a queue that only this file holds has rows: such a store is never replaced. */
export async function assertDatabaseCanBeRebuiltFromRemote(driver: DatabaseDriver): Promise<void> {
  const counts: Record<string, number> = {};
  for (const table of LOCAL_ONLY_QUEUE_TABLES) {
    const [exists] = await driver.query<{ n: number }>(
      "SELECT COUNT(*) AS n FROM sqlite_master WHERE type='table' AND name=?",
      [table],
    );
    if (!exists?.n) continue;
    const [row] = await driver.query<{ n: number }>(`SELECT COUNT(*) AS n FROM "${table}"`);
    if (row && row.n > 0) counts[table] = row.n;
  }
  if (Object.keys(counts).length > 0) throw new UnsafePlaintextDatabaseRebuildError(counts);
}
