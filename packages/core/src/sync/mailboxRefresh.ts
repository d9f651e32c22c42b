import type { EmailAdapter } from "../adapters/emailAdapter";
import type { Mailbox } from "../models/mailbox";
import type { Logger } from "../observability/logger";
import type { SyncClock } from "./clock";
import type { SyncMailboxRow, SyncStore } from "./syncStore";

export const MAILBOX_REFRESH_DEBOUNCE_MS = 5_000;

function rowOf(mailbox: Mailbox): SyncMailboxRow {
  const data = mailbox.providerData;
  return {
    accountId: mailbox.accountId,
    id: mailbox.id,
    name: mailbox.name,
    role: mailbox.role,
    parentId: mailbox.parentId,
    unreadCount: mailbox.unreadCount,
    totalCount: mailbox.totalCount,
    sortOrder: null,
    providerData: typeof data === "object" && data !== null ? (data as Record<string, unknown>) : null,
  };
}

export interface MailboxRefreshDeps {
  store: SyncStore;
  clock: SyncClock;
  log: Logger;
  resolver: (accountId: string) => EmailAdapter | null;
  isStopped(): boolean;
}

/** The server's folder list and counts into the store, now or debounced. */
export class MailboxRefresher {
  private readonly pending = new Map<string, unknown>();

  constructor(private readonly deps: MailboxRefreshDeps) {}

  /** Failures reach the caller. */
  async refresh(accountId: string, adapter: EmailAdapter): Promise<void> {
    const mailboxes = await adapter.getMailboxes();
    // A provider hiccup can answer an empty list; deleting every folder on it would empty the account.
    if (mailboxes.length === 0) {
      this.deps.log.warn(`[SyncEngine] refreshMailboxes(${accountId}): empty folder list ignored`);
      return;
    }
    await this.deps.store.mailboxes.replaceForAccount(
      accountId,
      mailboxes.map((mailbox) => rowOf({ ...mailbox, accountId })),
    );
  }

  /** One refresh per 5 s window; counts are server-sourced, never derived from cached flags. */
  schedule(accountId: string): void {
    if (this.pending.has(accountId) || this.deps.isStopped()) return;
    const timer = this.deps.clock.setTimeout(() => {
      this.pending.delete(accountId);
      const adapter = this.deps.isStopped() ? null : this.deps.resolver(accountId);
      if (!adapter) return;
      this.refresh(accountId, adapter).catch((error: unknown) => {
        this.deps.log.warn(`[SyncEngine] debounced refreshMailboxes(${accountId}) failed:`, error);
      });
    }, MAILBOX_REFRESH_DEBOUNCE_MS);
    this.pending.set(accountId, timer);
  }

  stop(): void {
    for (const timer of this.pending.values()) this.deps.clock.clearTimeout(timer);
    this.pending.clear();
  }
}
