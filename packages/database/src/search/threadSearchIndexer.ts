import type { DatabaseEvent } from "../events/databaseEvent";
import type { DatabaseEventBus } from "../events/databaseEventBus";
import type { BodyRepo } from "../repositories/bodyRepo";
import type { EmailRepo } from "../repositories/emailRepo";
import { DebouncedFlush } from "./debouncedFlush";
import { AccountItemSet } from "./messageKeys";
import { indexedBodyText } from "./searchIndexDocument";
import { type ThreadMessage, threadSearchRow } from "./threadSearchDocument";
import type { ThreadSearchRepo } from "./threadSearchRepo";

export const THREAD_SEARCH_FLUSH_DELAY_MS = 250;

export interface ThreadSearchIndexerOptions {
  bus: Pick<DatabaseEventBus, "subscribe">;
  emailRepo: Pick<EmailRepo, "get" | "listByThreads">;
  bodyRepo: Pick<BodyRepo, "get">;
  searchRepo: Pick<ThreadSearchRepo, "upsertThread" | "deleteThread">;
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
  async reindexThread(accountId: string, threadId: string): Promise<void> {
    const { emailRepo, bodyRepo, searchRepo } = this.options;
    // Unordered, so the thread index serves it; an ORDER BY on received time
    // makes the planner walk the account's received-time index instead.
    const emails = await emailRepo.listByThreads(accountId, [threadId]);
    if (emails.length === 0) {
      await searchRepo.deleteThread(accountId, threadId);
      return;
    }
    const messages: ThreadMessage[] = [];
    for (const email of emails) {
      const body = await bodyRepo.get(accountId, email.id);
      messages.push({ email, bodyText: body ? indexedBodyText(email, body) : "" });
    }
    await searchRepo.upsertThread(threadSearchRow(accountId, threadId, messages));
  }

  private async handleEvent(event: DatabaseEvent): Promise<void> {
    const { accountId } = event;
    if (event.kind !== "emails" && event.kind !== "email_bodies") return;
    if (!accountId || !(this.options.shouldIndexAccount?.(accountId) ?? true)) return;
    for (const threadId of event.deletedThreadIds ?? []) this.queue(accountId, threadId);
    const deleted = new Set(event.deletedIds ?? []);
    for (const emailId of event.ids ?? []) {
      if (deleted.has(emailId)) continue;
      try {
        const email = await this.options.emailRepo.get(accountId, emailId);
        if (email) this.queue(accountId, email.threadId);
      } catch (error) {
        console.warn("[threadSearchIndexer] handleEvent failed", error);
      }
    }
  }

  private queue(accountId: string, threadId: string): void {
    if (!this.unsubscribe) return;
    this.threads.add(accountId, threadId);
    this.flush.schedule();
  }

  private async reindexQueued(): Promise<void> {
    for (const { accountId, id } of this.threads.take()) {
      try {
        await this.reindexThread(accountId, id);
      } catch (error) {
        console.warn("[threadSearchIndexer] reindexThread failed", error);
      }
    }
  }
}
