import { useMemo } from "react";

import type { Email } from "@corvanta/core/models/email";
import { getDatabase, hasDatabase } from "@corvanta/database/databaseSlot";

import { emailRowToEmail, emptyEmails } from "./mailRows";
import { CROSS_ACCOUNT } from "./useMailReads";
import { useDbQuery } from "./useDbQuery";

/** "a1::t1,t2|a2::t9": accounts sorted, each with its sorted thread ids. */
export function threadMembersKey(anchors: readonly Pick<Email, "accountId" | "threadId">[]): string {
  const byAccount = new Map<string, Set<string>>();
  for (const { accountId, threadId } of anchors) {
    if (!threadId) continue;
    const threads = byAccount.get(accountId) ?? new Set<string>();
    threads.add(threadId);
    byAccount.set(accountId, threads);
  }
  return [...byAccount.keys()]
    .sort()
    .map((accountId) => `${accountId}::${[...(byAccount.get(accountId) ?? [])].sort().join(",")}`)
    .join("|");
}

function parseKey(key: string): [string, string[]][] {
  if (!key) return [];
  return key.split("|").map((part) => {
    const [accountId = "", threads = ""] = part.split("::");
    return [accountId, threads.split(",")];
  });
}

/** Every stored member, in any folder, of the threads the list shows; message writes refresh it. */
export function useCrossFolderThreadMembers(anchorEmails: readonly Email[]): readonly Email[] {
  const key = useMemo(() => threadMembersKey(anchorEmails), [anchorEmails]);
  const query = useDbQuery(
    ["emails", CROSS_ACCOUNT, "thread-members", key],
    async () => {
      const seen = new Set<string>();
      const members: Email[] = [];
      for (const [accountId, threadIds] of parseKey(key)) {
        for (const row of await getDatabase().emails.listByThreads(accountId, threadIds)) {
          const id = `${row.accountId}\u0000${row.id}`;
          if (seen.has(id)) continue;
          seen.add(id);
          members.push(emailRowToEmail(row));
        }
      }
      return members;
    },
    { enabled: key !== "" && hasDatabase() },
  );
  return key === "" ? emptyEmails() : (query.data ?? emptyEmails());
}
