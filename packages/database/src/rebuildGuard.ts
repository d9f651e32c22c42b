import type { DatabaseDriver } from "./drivers/types";

/** Tables whose rows exist nowhere else: queued actions, unsent mail, queued vault writes. */
export const LOCAL_ONLY_QUEUE_TABLES = ["pending_actions", "outbox", "vault_outbox"] as const;

interface LocalOnlyRows {
  /** How the rows are named in the error. */
  label: string;
  table: string;
  where?: string;
}

/**
 * Data the user made on this device that no provider sends back after a
 * rebuild: snoozes, permanent-delete tombstones, remote-content decisions,
 * templates, recipients of tracked mail, events linked to threads by hand and
 * the undo journal of changes not yet confirmed.
 */
const DEVICE_LOCAL_ROWS: readonly LocalOnlyRows[] = [
  { label: "snoozed_emails", table: "emails", where: "snoozed_until IS NOT NULL" },
  { label: "email_delete_tombstones", table: "email_delete_tombstones" },
  { label: "sender_permissions", table: "sender_permissions" },
  { label: "email_templates", table: "email_templates" },
  { label: "tracked_recipients", table: "tracked_recipients" },
  { label: "manual_event_thread_links", table: "event_thread_links", where: "source = 'manual'" },
  { label: "mutation_journal", table: "mutation_journal" },
];

const LOCAL_ONLY_ROWS: readonly LocalOnlyRows[] = [
  ...LOCAL_ONLY_QUEUE_TABLES.map((table) => ({ label: table, table })),
  ...DEVICE_LOCAL_ROWS,
];

export class UnsafePlaintextDatabaseRebuildError extends Error {
  override readonly name = "UnsafePlaintextDatabaseRebuildError";
  constructor(readonly counts: Readonly<Record<string, number>>) {
    const entries = Object.entries(counts).map(([table, count]) => `${table}=${count}`);
    super(`local-only SQLite work is pending: ${entries.join(", ")}`);
  }
}

async function tableExists(driver: DatabaseDriver, table: string): Promise<boolean> {
  const [row] = await driver.query<{ n: number }>(
    "SELECT COUNT(*) AS n FROM sqlite_master WHERE type='table' AND name=?",
    [table],
  );
  return (row?.n ?? 0) > 0;
}

/**
 * Throws when the store holds rows that only this file has (queued work or
 * device-local data): such a store is never replaced. Tables an older store
 * does not have yet count as empty.
 */
export async function assertDatabaseCanBeRebuiltFromRemote(driver: DatabaseDriver): Promise<void> {
  const counts: Record<string, number> = {};
  for (const { label, table, where } of LOCAL_ONLY_ROWS) {
    if (!(await tableExists(driver, table))) continue;
    const [row] = await driver.query<{ n: number }>(
      `SELECT COUNT(*) AS n FROM "${table}"${where ? ` WHERE ${where}` : ""}`,
    );
    if (row && row.n > 0) counts[label] = row.n;
  }
  if (Object.keys(counts).length > 0) throw new UnsafePlaintextDatabaseRebuildError(counts);
}
