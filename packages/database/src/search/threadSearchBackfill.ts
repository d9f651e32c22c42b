export const THREAD_SEARCH_BACKFILL_CHUNK = 50;

export interface ThreadSearchBackfillOptions {
  listUnindexedThreadIds: (accountId: string, limit: number) => Promise<string[]>;
  reindexThread: (accountId: string, threadId: string) => Promise<void>;
  chunkSize?: number;
  /** A zero-delay timer unless given: the page stays responsive between pages. */
  yieldBetweenChunks?: () => Promise<void>;
  isCancelled?: () => boolean;
}

const nextTurn = () => new Promise<void>((resume) => setTimeout(resume, 0));

/**
 * Indexes the account's threads that existed before indexing started, a page
 * at a time. A page in which nothing could be indexed ends the run, so a
 * thread that always fails cannot keep it going.
 */
export async function runThreadSearchBackfill(
  accountId: string,
  options: ThreadSearchBackfillOptions,
): Promise<{ indexed: number }> {
  const chunkSize = options.chunkSize ?? THREAD_SEARCH_BACKFILL_CHUNK;
  const cancelled = options.isCancelled ?? (() => false);
  let indexed = 0;
  while (!cancelled()) {
    const threadIds = await options.listUnindexedThreadIds(accountId, chunkSize);
    if (threadIds.length === 0) break;
    let progress = 0;
    for (const threadId of threadIds) {
      try {
        await options.reindexThread(accountId, threadId);
        progress++;
      } catch {
        // Skipped: a later run tries it again.
      }
    }
    indexed += progress;
    if (progress === 0) break;
    await (options.yieldBetweenChunks ?? nextTurn)();
  }
  return { indexed };
}
