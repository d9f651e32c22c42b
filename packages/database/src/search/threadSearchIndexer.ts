import type { DatabaseEvent } from "../events/databaseEvent";
import type { DatabaseEventBus } from "../events/databaseEventBus";
import type { BodyRepo } from "../repositories/bodyRepo";
import type { EmailRepo } from "../repositories/emailRepo";
import { chunked, distinct } from "../repositories/sqlLists";
import { DebouncedFlush } from "./debouncedFlush";
import { AccountItemSet } from "./messageKeys";
import { indexedBodyText } from "./searchIndexDocument";
import { type ThreadMessage, threadSearchRow } from "./threadSearchDocument";
import type { ThreadSearchRepo } from "./threadSearchRepo";

export const THREAD_SEARCH_FLUSH_DELAY_MS = 250;

/** Threads per read: their ids stay far below SQLite's parameter limit. */
const THREADS_PER_READ = 200;
/** Queued threads reindexed together; a failed batch is retried one thread at a time. */
const THREADS_PER_BATCH = 50;

export interface ThreadSearchIndexerOptions {
  bus: Pick<DatabaseEventBus, "subscribe">;
  emailRepo: Pick<EmailRepo, "getMany" | "listByThreads" | "listStrippedTexts">;
  bodyRepo: Pick<BodyRepo, "listByThreads">;
  searchRepo: Pick<ThreadSearchRepo, "upsertThreads" | "deleteThreads">;
  /** Every account unless given. */
  shouldIndexAccount?: (accountId: string) => boolean;
  flushDelayMs?: number;
}

/** Keeps the thread index current from the mail store's change events. */
export class ThreadSearchIndexer {
  private readonly threads = new AccountItemSet();
  private readonly flush: DebouncedFlush;
  private unsubscribe: (() => void) | null = null;

  constructor(private readonly options: ThreadSearchIndexerOptions) {
    this.flush = new DebouncedFlush(
      options.flushDelayMs ?? THREAD_SEARCH_FLUSH_DELAY_MS,
      () => this.reindexQueued(),
      () => this.threads.size > 0,
    );
  }

  start(): void {
    this.unsubscribe ??= this.options.bus.subscribe((event) => void this.handleEvent(event));
  }

  stop(): void {
    this.unsubscribe?.();
    this.unsubscribe = null;
    this.flush.cancel();
    this.threads.clear();
  }

  flushNow(): Promise<void> {
    return this.flush.now();
  }

  /** Rebuilds the thread's document from its stored messages; a thread with none leaves the index. */
  reindexThread(accountId: string, threadId: string): Promise<void> {
    return this.reindexThreads(accountId, [threadId]);
  }

  /**
   * Rebuilds the threads' documents as `reindexThread` does each, with one
   * read of their messages, one of their bodies and one transaction per
   * slice; threads with no stored message leave the index.
   */
  async reindexThreads(accountId: string, threadIds: readonly string[]): Promise<void> {
    for (const slice of chunked(distinct(threadIds), THREADS_PER_READ)) {
      await this.reindexSlice(accountId, slice);
    }
  }

  private async reindexSlice(accountId: string, threadIds: readonly string[]): Promise<void> {
    const { emailRepo, bodyRepo, searchRepo } = this.options;
    // The three reads leave the page at once. Unordered, so the thread index
    // serves them; an ORDER BY on received time makes the planner walk the
    // account's received-time index instead.
    const [emails, bodies, stripped] = await Promise.all([
      emailRepo.listByThreads(accountId, threadIds),
      bodyRepo.listByThreads(accountId, threadIds),
      emailRepo.listStrippedTexts(accountId, { threadIds }),
    ]);
    const messagesByThread = new Map<string, ThreadMessage[]>();
    for (const email of emails) {
      const body = bodies.get(email.id);
      const messages = messagesByThread.get(email.threadId) ?? [];
      const bodyTextStripped = stripped.get(email.id) ?? null;
      messages.push({ email, bodyText: body ? indexedBodyText({ bodyTextStripped }, body) : "" });
      messagesByThread.set(email.threadId, messages);
    }
    const rows = [...messagesByThread].map(([threadId, messages]) =>
      threadSearchRow(accountId, threadId, messages),
    );
    await searchRepo.upsertThreads(rows);
    await searchRepo.deleteThreads(
      accountId,
      threadIds.filter((threadId) => !messagesByThread.has(threadId)),
    );
  }

  /**
   * Reindexes the threads in one batch or, when that fails, each on its own,
   * so one thread that cannot be indexed holds none of the others back.
   * Answers how many were indexed; each failure goes to `onFailure`.
   */
  async reindexEach(
    accountId: string,
    threadIds: readonly string[],
    onFailure: (error: unknown) => void = () => undefined,
  ): Promise<number> {
    try {
      await this.reindexThreads(accountId, threadIds);
      return threadIds.length;
    } catch (error) {
      if (threadIds.length === 1) {
        onFailure(error);
        return 0;
      }
    }
    let indexed = 0;
    for (const threadId of threadIds) {
      try {
        await this.reindexThread(accountId, threadId);
        indexed++;
      } catch (error) {
        onFailure(error);
      }
    }
    return indexed;
  }

  private async handleEvent(event: DatabaseEvent): Promise<void> {
    const { accountId } = event;
    if (event.kind !== "emails" && event.kind !== "email_bodies") return;
    if (!accountId || !(this.options.shouldIndexAccount?.(accountId) ?? true)) return;
    for (const threadId of event.deletedThreadIds ?? []) this.queue(accountId, threadId);
    const deleted = new Set(event.deletedIds ?? []);
    const changed = (event.ids ?? []).filter((emailId) => !deleted.has(emailId));
    if (changed.length === 0) return;
    try {
      const stored = await this.options.emailRepo.getMany(accountId, changed);
      for (const email of stored.values()) this.queue(accountId, email.threadId);
    } catch (error) {
      console.warn("[threadSearchIndexer] handleEvent failed", error);
    }
  }

  private queue(accountId: string, threadId: string): void {
    if (!this.unsubscribe) return;
    this.threads.add(accountId, threadId);
    this.flush.schedule();
  }

  private async reindexQueued(): Promise<void> {
    const byAccount = new Map<string, string[]>();
    for (const { accountId, id } of this.threads.take()) {
      const threadIds = byAccount.get(accountId) ?? [];
      threadIds.push(id);
      byAccount.set(accountId, threadIds);
    }
    for (const [accountId, threadIds] of byAccount) {
      for (const batch of chunked(threadIds, THREADS_PER_BATCH)) {
        await this.reindexEach(accountId, batch, (error) =>
          console.warn("[threadSearchIndexer] reindexThread failed", error),
        );
      }
    }
  }
}
