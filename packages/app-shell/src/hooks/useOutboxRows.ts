import { getDatabase } from "@corvanta/database/databaseSlot";
import type { OutboxRow } from "@corvanta/database/repositories/outboxRepo";

import { useDbQuery } from "./useDbQuery";

export type { OutboxRow };

const LISTED = ["pending", "sending", "failed_hard"] as const;

async function readOutboxRows(): Promise<OutboxRow[]> {
  const db = getDatabase();
  const rows: OutboxRow[] = [];
  for (const account of await db.accounts.listAll())
    for (const status of LISTED) rows.push(...(await db.outbox.listByStatus(account.id, status)));
  return rows.sort((a, b) => a.id - b.id);
}

/** Every waiting, sending or failed outgoing message, in the order they were queued. */
export function useOutboxRows(): OutboxRow[] {
  return useDbQuery(["outbox", "all"], readOutboxRows).data ?? [];
}
