import type { MailboxRow } from "@corvanta/database/repositories/mailboxRepo";
import { getDatabase, hasDatabase } from "@corvanta/database/databaseSlot";

import { CROSS_ACCOUNT } from "./useMailReads";
import { readState, useDbQuery } from "./useDbQuery";

export type MailboxMap = ReadonlyMap<string, readonly MailboxRow[]>;

const EMPTY_MAP: MailboxMap = new Map();

/**
 * Every account's mailboxes, by account. The key's middle element keeps it
 * apart from the per-account key ["mailboxes", accountId]: with one account
 * the two reads would otherwise share a cache entry of another shape.
 */
export function useMailboxMap(
  accountIds: readonly string[],
  keyOrder: readonly string[] = [...accountIds].sort(),
) {
  const query = useDbQuery(
    ["mailboxes", CROSS_ACCOUNT, keyOrder.join("|")],
    async () => {
      const map = new Map<string, readonly MailboxRow[]>();
      for (const id of accountIds) map.set(id, await getDatabase().mailboxes.listForAccount(id));
      return map as MailboxMap;
    },
    { enabled: accountIds.length > 0 && hasDatabase() },
  );
  return { ...readState(query), map: query.data ?? EMPTY_MAP };
}
