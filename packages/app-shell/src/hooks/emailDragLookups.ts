import { getDatabase, hasDatabase } from "@corvanta/database/databaseSlot";

/** Every stored member of the account's threads, or null when none is stored (or no database). */
export async function storedThreadMemberIds(
  accountId: string,
  threadIds: readonly string[],
): Promise<string[] | null> {
  if (!hasDatabase() || threadIds.length === 0) return null;
  const rows = await getDatabase().emails.listByThreads(accountId, threadIds);
  return rows.length > 0 ? rows.map((row) => row.id) : null;
}

/** Whether every id is a stored message of the account; without a database nothing can be checked. */
export async function allStoredInAccount(accountId: string, ids: readonly string[]): Promise<boolean> {
  if (!hasDatabase()) return true;
  const existing = await getDatabase().emails.listExistingIds(accountId, ids);
  return ids.every((id) => existing.has(id));
}
