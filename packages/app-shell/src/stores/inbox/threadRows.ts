import type { EmailRow } from "@corvanta/core/models/emailRow";
import { getDatabase, hasDatabase } from "@corvanta/database/databaseSlot";

import type { ThreadAccountRef } from "./selectionModel";

/** Every stored message of the thread in that account, whatever folder holds it. */
export async function collectThreadRowsFromDb(threadId: string, accountId: string): Promise<EmailRow[]> {
  if (!hasDatabase()) return [];
  return getDatabase().emails.listByThreadIds({ accountId, threadIds: [threadId] });
}

/** The member messages of selected threads, one read per account. */
export async function expandThreadedSelectionToRefs(
  entries: readonly ThreadAccountRef[],
): Promise<{ emailId: string; accountId: string }[]> {
  if (!hasDatabase()) return [];
  const byAccount = new Map<string, string[]>();
  for (const { accountId, threadId } of entries) {
    const threads = byAccount.get(accountId);
    if (threads) {
      if (!threads.includes(threadId)) threads.push(threadId);
    } else byAccount.set(accountId, [threadId]);
  }
  const refs: { emailId: string; accountId: string }[] = [];
  for (const [accountId, threadIds] of byAccount) {
    const rows = await getDatabase().emails.listByThreadIds({ accountId, threadIds });
    for (const row of rows) refs.push({ emailId: row.id, accountId });
  }
  return refs;
}
