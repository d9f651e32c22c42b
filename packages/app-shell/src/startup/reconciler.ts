import { type SyncClock, systemClock } from "@corvanta/core/sync/clock";
import type { DatabaseEvent } from "@corvanta/database/events/databaseEvent";

import type { ReconcilerSink, ReconcilerStore } from "./reconcilerStore";

export const RECONCILER_DEBOUNCE_MS = 16;

export interface FocusTarget {
  accountId: string;
  mailboxId: string;
}

interface Selection {
  accountId: string;
  emailId: string;
}

/** The reconciler as the rest of the page drives it. */
export interface ReconcilerHandle {
  start(): void;
  stop(): void;
  setFocus(accountId: string | null, mailboxId: string | null): void;
  setFocusedSet(targets: readonly FocusTarget[] | null): void;
  setSelectedEmail(accountId: string | null, emailId: string | null): void;
  hydrate(): Promise<void>;
  forgetAccount(accountId: string): void;
  refreshAccountInbox(accountId: string): void;
}

const contentKey = (accountId: string, emailId: string): string => `${accountId}|${emailId}`;

/**
 * Projects what the inbox store still keeps in memory from the mail store's
 * change events: the account list, the selected message's body and
 * attachments, and touched contacts. A burst of events inside 16 ms becomes
 * one flush; lists are read through the query cache, not projected.
 */
export class Reconciler<Account = unknown, Body = unknown, Attachment = unknown> implements ReconcilerHandle {
  private unsubscribe: (() => void) | null = null;
  private accountsPending = false;
  private readonly contentPending = new Map<string, Selection>();
  private readonly contactsPending = new Map<string, Set<string>>();
  private timer: unknown = null;
  private focus = new Map<string, string>();
  private selected: Selection | null = null;
  private hydrating: Promise<void> | null = null;
  private readonly debounceMs: number;
  private readonly clock: SyncClock;

  constructor(
    private readonly db: ReconcilerStore<Account, Body, Attachment>,
    private readonly sink: ReconcilerSink<Account, Body, Attachment>,
    options: { debounceMs?: number; clock?: SyncClock } = {},
  ) {
    this.debounceMs = options.debounceMs ?? RECONCILER_DEBOUNCE_MS;
    this.clock = options.clock ?? systemClock;
  }

  start(): void {
    this.unsubscribe ??= this.db.events.subscribe((event) => this.onEvent(event));
  }

  stop(): void {
    this.unsubscribe?.();
    this.unsubscribe = null;
    this.cancelTimer();
  }

  setFocus(accountId: string | null, mailboxId: string | null): void {
    this.focus = accountId && mailboxId ? new Map([[accountId, mailboxId]]) : new Map();
  }

  setFocusedSet(targets: readonly FocusTarget[] | null): void {
    const next = new Map((targets ?? []).map((t) => [t.accountId, t.mailboxId]));
    const same = next.size === this.focus.size && [...next].every(([a, m]) => this.focus.get(a) === m);
    if (!same) this.focus = next;
  }

  focusedSet(): FocusTarget[] {
    return [...this.focus].map(([accountId, mailboxId]) => ({ accountId, mailboxId }));
  }

  /** A new selection is projected at once, without the debounce. */
  setSelectedEmail(accountId: string | null, emailId: string | null): void {
    if (!accountId || !emailId) {
      this.selected = null;
      return;
    }
    this.selected = { accountId, emailId };
    this.contentPending.set(contentKey(accountId, emailId), this.selected);
    this.cancelTimer();
    void this.flush();
  }

  /** Projects the accounts and the selected message; concurrent calls share one run. */
  hydrate(): Promise<void> {
    this.hydrating ??= (async () => {
      try {
        await this.projectAccounts();
        if (this.selected) await this.projectContent(this.selected);
      } finally {
        this.hydrating = null;
      }
    })();
    return this.hydrating;
  }

  forgetAccount(accountId: string): void {
    this.focus.delete(accountId);
    this.contactsPending.delete(accountId);
    for (const [key, request] of this.contentPending)
      if (request.accountId === accountId) this.contentPending.delete(key);
    if (this.selected?.accountId === accountId) this.selected = null;
  }

  /** Inbox lists come from the query cache; kept for callers of the older interface. */
  refreshAccountInbox(): void {}

  private onEvent(event: DatabaseEvent): void {
    const selected = this.selected;
    const touchesSelected = (ids: readonly string[] | undefined): boolean =>
      selected !== null && (ids ?? []).includes(selected.emailId);
    switch (event.kind) {
      case "accounts":
        this.accountsPending = true;
        break;
      case "emails":
        if (selected && touchesSelected(event.ids)) this.queueContent(selected);
        break;
      case "email_bodies":
      case "attachments":
        if (selected && event.accountId === selected.accountId && touchesSelected(event.ids))
          this.queueContent(selected);
        break;
      case "contacts":
        if (event.accountId) {
          const ids = this.contactsPending.get(event.accountId) ?? new Set<string>();
          for (const id of event.ids ?? []) ids.add(id);
          this.contactsPending.set(event.accountId, ids);
        }
        break;
      default:
        break;
    }
    this.schedule();
  }

  private queueContent(selection: Selection): void {
    this.contentPending.set(contentKey(selection.accountId, selection.emailId), selection);
  }

  private schedule(): void {
    if (this.timer !== null) return;
    this.timer = this.clock.setTimeout(() => {
      this.timer = null;
      void this.flush();
    }, this.debounceMs);
  }

  private cancelTimer(): void {
    if (this.timer === null) return;
    this.clock.clearTimeout(this.timer);
    this.timer = null;
  }

  private async flush(): Promise<void> {
    try {
      if (this.accountsPending) {
        this.accountsPending = false;
        await this.projectAccounts();
      }
      const content = [...this.contentPending.values()];
      this.contentPending.clear();
      await Promise.all(content.map((request) => this.projectContent(request)));
      const contacts = [...this.contactsPending];
      this.contactsPending.clear();
      for (const [accountId, ids] of contacts) this.sink({ kind: "contacts", accountId, ids: [...ids] });
    } catch (error) {
      console.warn("[Reconciler] flush failed:", error);
    }
  }

  private async projectAccounts(): Promise<void> {
    this.sink({ kind: "accounts", rows: await this.db.accounts.listAll() });
  }

  private async projectContent({ accountId, emailId }: Selection): Promise<void> {
    const [body, attachments] = await Promise.all([
      this.db.bodies.get(accountId, emailId),
      this.db.attachments.listForEmail(accountId, emailId),
    ]);
    this.sink({ kind: "email_content", accountId, emailId, body, attachments });
  }
}
