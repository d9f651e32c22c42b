export const THREAD_SEARCH_BACKFILL_CHUNK = 50;

export interface ThreadSearchBackfillOptions {
  /** In thread id order, after `afterThreadId` when given. */
  listUnindexedThreadIds: (accountId: string, limit: number, afterThreadId?: string) => Promise<string[]>;
  reindexThread: (accountId: string, threadId: string) => Promise<void>;
  /**
   * Reindexes a whole page at once, answering how many of its threads were
   * indexed; each thread through `reindexThread` unless given.
   */
  reindexThreads?: (accountId: string, threadIds: readonly string[]) => Promise<number>;
  chunkSize?: number;
  /** A zero-delay timer unless given: the page stays responsive between pages. */
  yieldBetweenChunks?: () => Promise<void>;
  isCancelled?: () => boolean;
}

const nextTurn = () => new Promise<void>((resume) => setTimeout(resume, 0));

async function reindexOneByOne(
  accountId: string,
  threadIds: readonly string[],
  reindexThread: ThreadSearchBackfillOptions["reindexThread"],
): Promise<number> {
  let indexed = 0;
  for (const threadId of threadIds) {
    try {
      await reindexThread(accountId, threadId);
      indexed++;
    } catch {
      // Skipped: a later run tries it again.
    }
  }
  return indexed;
}

/**
 * Indexes the account's threads that existed before indexing started, a page
 * at a time, each page after the last. A page in which nothing could be
 * indexed ends the run, so a thread that always fails cannot keep it going;
 * a thread that failed is tried again by the next run.
 */
export async function runThreadSearchBackfill(
  accountId: string,
  options: ThreadSearchBackfillOptions,
): Promise<{ indexed: number }> {
  const chunkSize = options.chunkSize ?? THREAD_SEARCH_BACKFILL_CHUNK;
  const cancelled = options.isCancelled ?? (() => false);
  let indexed = 0;
  let after: string | undefined;
  while (!cancelled()) {
    const threadIds = await options.listUnindexedThreadIds(accountId, chunkSize, after);
    if (threadIds.length === 0) break;
    after = threadIds[threadIds.length - 1];
    const progress = options.reindexThreads
      ? await options.reindexThreads(accountId, threadIds)
      : await reindexOneByOne(accountId, threadIds, options.reindexThread);
    indexed += progress;
    if (progress === 0) break;
    await (options.yieldBetweenChunks ?? nextTurn)();
  }
  return { indexed };
}
