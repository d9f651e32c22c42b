import type { DatabaseEvent } from "../events/databaseEvent";
import type { DatabaseEventBus } from "../events/databaseEventBus";
import { DebouncedFlush } from "./debouncedFlush";
import { AccountItemSet } from "./messageKeys";
import type { SearchRepo } from "./searchRepo";
import { type RoleCache, type SearchIndexSources, SearchIndexWriter } from "./searchIndexWriter";

export const SEARCH_INDEX_FLUSH_DELAY_MS = 200;
/** Queued entries, across the three queues, that flush at once. */
export const SEARCH_INDEX_FLUSH_AT = 64;

export interface SearchIndexerOptions extends SearchIndexSources {
  bus: Pick<DatabaseEventBus, "subscribe">;
  searchRepo: Pick<SearchRepo, "insertEnvelope" | "patchBody" | "updateMetadata" | "deleteMany">;
  /** Every account unless given. */
  shouldIndexAccount?: (accountId: string) => boolean;
}

/**
 * Indexes what the mail store just wrote: envelopes, then bodies, then folder
 * roles, so a commit of envelopes with their membership ends with the roles
 * in place.
 */
export class SearchIndexer {
  private readonly envelopes = new AccountItemSet();
  private readonly bodies = new AccountItemSet();
  private readonly roles = new AccountItemSet();
  private readonly writer: SearchIndexWriter;
  private readonly flush: DebouncedFlush;
  private unsubscribe: (() => void) | null = null;

  constructor(private readonly options: SearchIndexerOptions) {
    this.writer = new SearchIndexWriter(options, options.searchRepo);
    this.flush = new DebouncedFlush(
      SEARCH_INDEX_FLUSH_DELAY_MS,
      () => this.flushQueues(),
      () => this.queued() > 0,
    );
  }

  start(): void {
    this.unsubscribe ??= this.options.bus.subscribe((event) => this.handleEvent(event));
  }

  stop(): void {
    this.unsubscribe?.();
    this.unsubscribe = null;
    this.flush.cancel();
    for (const queue of [this.envelopes, this.bodies, this.roles]) queue.clear();
  }

  flushNow(): Promise<void> {
    return this.flush.now();
  }

  private queued(): number {
    return this.envelopes.size + this.bodies.size + this.roles.size;
  }

  private handleEvent(event: DatabaseEvent): void {
    const { accountId, kind } = event;
    if (kind !== "emails" && kind !== "email_bodies" && kind !== "email_mailboxes") return;
    if (!accountId || !(this.options.shouldIndexAccount?.(accountId) ?? true)) return;
    const deleted = new Set(kind === "emails" ? (event.deletedIds ?? []) : []);
    if (deleted.size > 0) {
      // Nothing queued for them may write them back after the delete.
      for (const id of deleted)
        for (const queue of [this.envelopes, this.bodies, this.roles]) queue.delete(accountId, id);
      this.options.searchRepo
        .deleteMany(accountId, [...deleted])
        .catch((error: unknown) => console.warn("[SearchIndexer] deleteMany failed", error));
    }
    const queue = kind === "emails" ? this.envelopes : kind === "email_bodies" ? this.bodies : this.roles;
    for (const id of event.ids ?? []) if (!deleted.has(id)) queue.add(accountId, id);
    if (this.queued() === 0) return;
    if (this.queued() >= SEARCH_INDEX_FLUSH_AT) void this.flush.now();
    else this.flush.schedule();
  }

  private async flushQueues(): Promise<void> {
    const envelopes = this.envelopes.take();
    const bodies = this.bodies.take();
    const roles = this.roles.take();
    const step = async (
      label: string,
      items: typeof envelopes,
      write: (a: string, e: string) => Promise<unknown>,
    ) => {
      for (const { accountId, id } of items) {
        try {
          await write(accountId, id);
        } catch (error) {
          console.warn(`[SearchIndexer] ${label} failed`, error);
        }
      }
    };
    await step("indexEnvelope", envelopes, (a, e) => this.writer.indexEnvelope(a, e));
    await step("indexBody", bodies, (a, e) => this.writer.indexBody(a, e));
    const roleCache: RoleCache = new Map();
    await step("updateMailboxRoles", roles, (a, e) => this.writer.updateMailboxRoles(a, e, roleCache));
  }
}
