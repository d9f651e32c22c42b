import { getDatabase } from "@corvanta/database/databaseSlot";
import { ResultMessageReads, type ThreadLeader } from "@corvanta/database/search/resultMessageReads";
import type { SearchResultRow } from "@corvanta/database/search/searchEngine";
import type { ThreadSearchHit } from "@corvanta/database/search/threadSearchRows";

/** Reads one account's messages of the given threads: at least the newest of each. */
export type ThreadMessagesLoader = (
  accountId: string,
  threadIds: readonly string[],
) => Promise<readonly ThreadLeader[]>;

// Only the newest message of each thread, with only what its row shows: a
// common word's 500 threads would otherwise bring every message whole.
const storeLoader: ThreadMessagesLoader = (accountId, threadIds) =>
  new ResultMessageReads(getDatabase().driver).newestOfThreads(accountId, threadIds);

const threadKey = (accountId: string, threadId: string) => `${accountId}\u0000${threadId}`;

function leaderRow(leader: ThreadLeader): SearchResultRow {
  return {
    accountId: leader.accountId,
    emailId: leader.id,
    threadId: leader.threadId,
    receivedAt: leader.receivedAt,
    isRead: leader.isRead,
    isStarred: leader.isStarred,
    subject: leader.subject,
    preview: leader.preview,
    from: { email: leader.from.address, name: leader.from.displayName ?? null },
    snippet: null,
  };
}

/**
 * One row per matching thread, made from its newest message, newest first:
 * the index's limit chose the most relevant threads; the list shows them by date.
 * One read per account; a thread whose messages are gone is skipped.
 */
export async function hydrateThreadSearchHits(
  hits: readonly ThreadSearchHit[],
  loader: ThreadMessagesLoader = storeLoader,
): Promise<SearchResultRow[]> {
  const threadsByAccount = new Map<string, Set<string>>();
  for (const hit of hits) {
    const threads = threadsByAccount.get(hit.accountId) ?? new Set<string>();
    threads.add(hit.threadId);
    threadsByAccount.set(hit.accountId, threads);
  }
  const leaders = new Map<string, ThreadLeader>();
  for (const [accountId, threads] of threadsByAccount) {
    for (const message of await loader(accountId, [...threads])) {
      const key = threadKey(accountId, message.threadId);
      const current = leaders.get(key);
      if (!current || message.receivedAt > current.receivedAt) leaders.set(key, message);
    }
  }
  const rows: SearchResultRow[] = [];
  const seen = new Set<string>();
  for (const hit of hits) {
    const key = threadKey(hit.accountId, hit.threadId);
    const leader = leaders.get(key);
    if (!leader || seen.has(key)) continue;
    seen.add(key);
    rows.push(leaderRow(leader));
  }
  return rows.sort((a, b) => b.receivedAt - a.receivedAt);
}
