import { getDatabase } from "@corvanta/database/databaseSlot";

import { retryOutboxRowNow } from "../outbox/outboxRegistry";

interface RowRef {
  id: number;
  accountId: string;
}

/**
 * Queues a failed or waiting message again with a fresh count and asks the
 * outbox to send it now, past any back-off, with the rest of its account. A row the outbox is sending at this moment is left as
 * it is, so it never goes out twice.
 */
export async function sendOutboxRowAgain(row: RowRef): Promise<void> {
  let queued: boolean;
  try {
    queued = await getDatabase().outbox.retryFailed(row.id);
  } catch (error) {
    console.error(`[outbox-screen] retry of row ${row.id} failed:`, error);
    return;
  }
  if (!queued) {
    console.warn(`[outbox-screen] row ${row.id} is being sent; not queued again`);
    return;
  }
  await retryOutboxRowNow(row.id, row.accountId).catch((error: unknown) =>
    console.error(`[outbox-screen] sending ${row.accountId}'s outbox failed:`, error),
  );
}

/** Drops a message for good; one the outbox is handing to the server stays. */
export async function deleteOutboxRow(row: RowRef): Promise<void> {
  try {
    if (!(await getDatabase().outbox.delete(row.id)))
      console.warn(`[outbox-screen] row ${row.id} is being sent or already gone; not deleted`);
  } catch (error) {
    console.error(`[outbox-screen] delete of row ${row.id} failed:`, error);
  }
}
