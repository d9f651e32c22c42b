import { createLogger, type Logger } from "../../observability/logger";
import { randomUuid } from "../../utils/uuid";
import { type SyncClock, systemClock } from "../clock";
import { measureCounts, shiftCountsBetween } from "./folderCounts";
import {
  MEMBERSHIP_MOVE_KINDS,
  MOVE_LATCH_HOLD_MS,
  type Mutation,
  type MutationIntent,
  type MutationRunnerLike,
  type RollbackEvent,
  type RollbackReason,
  type RunResult,
} from "./mutation";
import type { JournalRow, MutationStore, MutationTx } from "./mutationStore";
import type { QueryCache } from "./queryCache";
import { guardUndo, messageOf, messagesOf } from "./undoGuard";
import { withWritesBehind } from "./writeBehind";

export interface MutationRunnerOptions {
  db: MutationStore;
  qc: QueryCache;
  onRollback?: (event: RollbackEvent) => void;
  now?: () => number;
  generateId?: () => string;
  logger?: Logger;
  /** Arms the one-shot timer that ends a move's latch hold. */
  clock?: SyncClock;
}

function fallbackId(now: number): string {
  return `mut-${Math.random().toString(36).slice(2)}-${now.toString(36)}`;
}

function defaultId(now: () => number): () => string {
  return () => {
    try {
      return randomUuid();
    } catch {
      return fallbackId(now());
    }
  };
}

/**
 * The one entry for optimistic mail changes: the local write, its queued
 * provider work and its undo entry commit in one transaction; the runner
 * then watches the queues, undoing refused changes and releasing latches of
 * confirmed ones.
 */
export class MutationRunner implements MutationRunnerLike {
  private readonly db: MutationStore;
  private readonly qc: QueryCache;
  private readonly clock: SyncClock;
  private readonly now: () => number;
  private readonly generateId: () => string;
  private readonly log: Logger;
  private readonly onRollback: ((event: RollbackEvent) => void) | undefined;
  private readonly kinds = new Map<string, Mutation<never>>();
  private readonly descriptions = new Map<string, string>();
  private subscription: { stop: () => void; token: symbol } | null = null;
  private ticking: Promise<void> | null = null;
  private tickAgain = false;
  private holdTimer: unknown = null;

  constructor(options: MutationRunnerOptions) {
    this.db = options.db;
    this.qc = options.qc;
    this.clock = options.clock ?? systemClock;
    this.now = options.now ?? (() => this.clock.now());
    this.generateId = options.generateId ?? defaultId(this.now);
    this.log = options.logger ?? createLogger("corvanta.sync");
    this.onRollback = options.onRollback;
  }

  register<TIntent extends MutationIntent>(mutation: Mutation<TIntent>): void {
    this.kinds.set(mutation.kind, mutation as unknown as Mutation<never>);
  }

  async run<TIntent extends MutationIntent>(
    mutation: Mutation<TIntent>,
    intent: TIntent,
  ): Promise<RunResult> {
    const accountId: unknown = (intent as { accountId?: unknown } | null)?.accountId;
    if (typeof accountId !== "string" || accountId === "") {
      throw new Error("MutationRunner: intent must carry a non-empty `accountId` string");
    }
    this.register(mutation);
    mutation.predictCache(intent, this.qc);
    for (const id of mutation.recentMembershipMoveIds?.(intent) ?? [])
      this.db.markRecentMembershipMove(accountId, id);
    const journalId = this.generateId();
    const now = this.now();
    const db = this.db;
    let linkage: RunResult["linkage"];
    try {
      linkage = await this.transaction(async (tx) => {
        const undoSnapshot = await mutation.applyLocal(intent, tx, { db, journalId, now });
        const link = await mutation.enqueueRemote(intent, tx, { db });
        await db.mutationJournal.insertIn(tx, {
          id: journalId,
          accountId,
          kind: mutation.kind,
          undoSnapshot,
          pendingActionId: link.kind === "pending_action" ? link.id : null,
          outboxId: link.kind === "outbox" ? link.id : null,
          createdAtMs: now,
        });
        tx.batch.emit({ kind: "emails", accountId, ids: [] });
        tx.batch.emit({ kind: "email_mailboxes", accountId, ids: [] });
        tx.batch.emit({ kind: link.kind === "pending_action" ? "pending_actions" : "outbox", accountId });
        return link;
      });
    } catch (error) {
      this.log.error(`[MutationRunner] ${mutation.kind} rolled back for account ${accountId}:`, error);
      this.refetchAll();
      throw error;
    }
    this.descriptions.set(journalId, mutation.describe(intent));
    return { journalId, linkage };
  }

  /** Watches the queues; the returned function stops it unless a later start replaced it. */
  start(): () => void {
    this.stop();
    const token = Symbol("subscription");
    const unsubscribe = this.db.events.subscribe((event) => {
      if (event.kind === "pending_actions" || event.kind === "outbox") this.scheduleTick();
    });
    this.subscription = { stop: unsubscribe, token };
    return () => {
      if (this.subscription?.token === token) this.stop();
    };
  }

  stop(): void {
    this.subscription?.stop();
    this.subscription = null;
    if (this.holdTimer !== null) this.clock.clearTimeout(this.holdTimer);
    this.holdTimer = null;
  }

  /** At start-up, before the queues run: undoes what the last run saw refused, releases what it saw confirmed. */
  async recover(): Promise<{ rolledBack: number; cleaned: number }> {
    let rolledBack = 0;
    for (const row of await this.db.mutationJournal.listLinkedFailedHard()) {
      if (await this.tryRollback(row, "failed_hard")) rolledBack += 1;
    }
    let cleaned = 0;
    for (const row of await this.db.mutationJournal.listOrphans()) {
      await this.clean(row);
      cleaned += 1;
    }
    return { rolledBack, cleaned };
  }

  /** Resolves when no tick is running or queued; for start-up and tests. */
  async idle(): Promise<void> {
    while (this.ticking) await this.ticking;
  }

  private scheduleTick(): void {
    if (this.ticking) {
      this.tickAgain = true;
      return;
    }
    this.ticking = (async () => {
      do {
        this.tickAgain = false;
        try {
          await this.tick();
        } catch (error) {
          this.log.error("[MutationRunner] tick failed", error);
        }
      } while (this.tickAgain && this.subscription);
    })().finally(() => {
      this.ticking = null;
    });
  }

  private async tick(): Promise<void> {
    for (const row of await this.db.mutationJournal.listLinkedFailedHard())
      await this.tryRollback(row, "failed_hard");
    const now = this.now();
    let earliestReady: number | null = null;
    for (const row of await this.db.mutationJournal.listOrphans()) {
      const readyAt = row.createdAtMs + MOVE_LATCH_HOLD_MS;
      if (MEMBERSHIP_MOVE_KINDS.has(row.kind) && now < readyAt) {
        earliestReady = earliestReady === null ? readyAt : Math.min(earliestReady, readyAt);
        continue;
      }
      await this.clean(row);
    }
    if (earliestReady !== null) this.armHoldTimer(earliestReady - now);
  }

  private armHoldTimer(ms: number): void {
    if (this.holdTimer !== null) this.clock.clearTimeout(this.holdTimer);
    this.holdTimer = this.clock.setTimeout(() => {
      this.holdTimer = null;
      if (this.subscription) this.scheduleTick();
    }, ms);
  }

  /** The provider took the change: its rows follow sync again. A newer change keeps its own latch. */
  private async clean(row: JournalRow): Promise<void> {
    await this.transaction(async (tx) => {
      for (const snapshot of row.undoSnapshot.rowSnapshots) {
        const { account_id: accountId, id } = snapshot.primaryKey;
        if (snapshot.table !== "emails" || typeof accountId !== "string" || typeof id !== "string") continue;
        await tx.exec(
          "UPDATE emails SET local_intent_id = NULL WHERE account_id = ? AND id = ? AND local_intent_id = ?",
          [accountId, id, row.id],
        );
      }
      await this.db.mutationJournal.deleteIn(tx, row.id);
    });
    this.descriptions.delete(row.id);
  }

  private async tryRollback(row: JournalRow, reason: RollbackReason): Promise<boolean> {
    try {
      await this.rollback(row, reason);
      return true;
    } catch (error) {
      this.log.error(`[MutationRunner] rollback failed for journal ${row.id}`, error);
      return false;
    }
  }

  private async rollback(row: JournalRow, reason: RollbackReason): Promise<void> {
    const accounts = new Set<string>([row.accountId]);
    await this.transaction(async (tx) => {
      const snapshot = await guardUndo(tx, row);
      const messages = messagesOf(row.undoSnapshot);
      const before = await measureCounts(tx, row.accountId, messages);
      await this.db.mutationJournal.applyUndoIn(tx, snapshot);
      await shiftCountsBetween(tx, row.accountId, before, await measureCounts(tx, row.accountId, messages));
      await this.remirror(tx, row, snapshot.rowSnapshots);
      await this.db.mutationJournal.deleteIn(tx, row.id);
      for (const accountId of accounts) {
        tx.batch.emit({ kind: "emails", accountId, ids: [] });
        tx.batch.emit({ kind: "email_mailboxes", accountId, ids: [] });
      }
    });
    this.refetchAll();
    const description = this.descriptions.get(row.id) ?? row.kind;
    this.descriptions.delete(row.id);
    this.onRollback?.({ journalId: row.id, kind: row.kind, description, reason });
  }

  /** The folder-id index follows the restored memberships of every message the undo touched. */
  private async remirror(
    tx: MutationTx,
    row: JournalRow,
    restored: JournalRow["undoSnapshot"]["rowSnapshots"],
  ): Promise<void> {
    const now = this.now();
    const ids = new Set<string>();
    for (const snapshot of restored) {
      const id = messageOf(snapshot);
      if (id !== null && ["emails", "email_mailboxes", "folder_id_index"].includes(snapshot.table))
        ids.add(id);
    }
    for (const id of ids) await this.db.folderIdIndex.remirrorForEmailIn(tx, row.accountId, id, now);
  }

  /** The store's write transaction, its writes sent without waiting for each answer. */
  private transaction<T>(body: (tx: MutationTx) => Promise<T>): Promise<T> {
    return this.db.writeTransaction((tx) => withWritesBehind(tx, body));
  }

  private refetchAll(): void {
    void this.qc.invalidateQueries({ queryKey: ["db"], refetchType: "active" });
  }
}

/** The page's rollback notice: logged only, nothing is shown to the user. */
export function logRollbackNotice(event: RollbackEvent, log: Logger = createLogger("corvanta.sync")): void {
  log.warn(`[MutationRunner] rolled back ${event.kind} (${event.reason}): ${event.description}`);
}
