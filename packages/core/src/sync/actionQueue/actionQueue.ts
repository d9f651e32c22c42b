import { AdapterError } from "../../adapters/adapterError";
import type { EmailAdapter } from "../../adapters/emailAdapter";
import { createLogger, type Logger } from "../../observability/logger";
import { getPowerEvents, type PowerEvents } from "../../platform/powerEvents";
import { type SyncClock, systemClock } from "../clock";
import type { ObservedEvent } from "../mutations/mutationStore";
import { failureMessage, isGoneLike } from "./goneLike";

export interface QueuedAction {
  id: number;
  accountId: string;
  op: string;
  payload: unknown;
  attempts: number;
}

/** What the queue needs of the mail store. */
export interface ActionQueueStore {
  readonly accounts: { listAll(): Promise<readonly { id: string }[]> };
  readonly pendingActions: {
    enqueue(input: { accountId: string; op: string; payload: unknown }): Promise<number>;
    listPending(accountId: string): Promise<QueuedAction[]>;
    markInFlight(id: number): Promise<void>;
    markPending(id: number): Promise<void>;
    markFailedHard(id: number, message: string): Promise<void>;
    complete(id: number): Promise<void>;
    recoverInFlight(): Promise<string[]>;
  };
  readonly events: { subscribe(listener: (event: ObservedEvent) => void): () => void };
}

export interface ActionQueueOptions {
  db: ActionQueueStore;
  resolveAdapter: (accountId: string) => EmailAdapter | null;
  dispatch: (adapter: EmailAdapter, op: string, payload: unknown) => Promise<unknown>;
  powerEvents?: PowerEvents;
  maxAttempts?: number;
  baseBackoffMs?: number;
  maxBackoffMs?: number;
  offlineFallbackMs?: number;
  clock?: SyncClock;
  logger?: Logger;
}

/**
 * Runs the queued provider calls of each account in order, one at a time
 * per account, accounts in parallel; retries with back-off, parks while the
 * device is offline, and fails a row for good after its last attempt.
 */
export class ActionQueue {
  private readonly db: ActionQueueStore;
  private readonly resolveAdapter: ActionQueueOptions["resolveAdapter"];
  private readonly dispatch: ActionQueueOptions["dispatch"];
  private readonly power: PowerEvents;
  private readonly maxAttempts: number;
  private readonly baseBackoffMs: number;
  private readonly maxBackoffMs: number;
  private readonly offlineFallbackMs: number;
  private readonly clock: SyncClock;
  private readonly log: Logger;
  private running = false;
  private readonly drains = new Map<string, Promise<void>>();
  private readonly drainAgain = new Set<string>();
  private readonly backoffUntil = new Map<string, number>();
  private readonly retryTimers = new Map<string, unknown>();
  private readonly parkedOffline = new Set<string>();
  private fallbackTimer: unknown = null;
  private unsubscribers: (() => void)[] = [];

  constructor(options: ActionQueueOptions) {
    this.db = options.db;
    this.resolveAdapter = options.resolveAdapter;
    this.dispatch = options.dispatch;
    this.power = options.powerEvents ?? getPowerEvents();
    this.maxAttempts = options.maxAttempts ?? 5;
    this.baseBackoffMs = options.baseBackoffMs ?? 30_000;
    this.maxBackoffMs = options.maxBackoffMs ?? 300_000;
    this.offlineFallbackMs = options.offlineFallbackMs ?? 600_000;
    this.clock = options.clock ?? systemClock;
    this.log = options.logger ?? createLogger("corvanta.sync");
  }

  async start(): Promise<void> {
    if (this.running) return;
    this.running = true;
    this.unsubscribers = [
      this.db.events.subscribe((event) => {
        if (event.kind === "pending_actions" && event.accountId) void this.drainAccount(event.accountId);
      }),
      this.power.on("online", () => this.drainParked()),
    ];
    await this.db.pendingActions.recoverInFlight();
    // The drains run in the background; `idle()` waits for them.
    for (const account of await this.db.accounts.listAll()) void this.drainAccount(account.id);
  }

  stop(): void {
    this.running = false;
    for (const unsubscribe of this.unsubscribers) unsubscribe();
    this.unsubscribers = [];
    for (const timer of this.retryTimers.values()) this.clock.clearTimeout(timer);
    this.retryTimers.clear();
    this.backoffUntil.clear();
    this.parkedOffline.clear();
    if (this.fallbackTimer !== null) this.clock.clearTimeout(this.fallbackTimer);
    this.fallbackTimer = null;
  }

  enqueue(accountId: string, pending: { op: string; payload: unknown }): Promise<number> {
    return this.db.pendingActions.enqueue({ accountId, op: pending.op, payload: pending.payload });
  }

  /** One drain per account; a request during a drain runs one more pass after it. */
  drainAccount(accountId: string): Promise<void> {
    const running = this.drains.get(accountId);
    if (running) {
      this.drainAgain.add(accountId);
      return running;
    }
    const drain = (async () => {
      do {
        this.drainAgain.delete(accountId);
        try {
          await this.drainOnce(accountId);
        } catch (error) {
          this.log.error("[ActionQueue] drain failed", { accountId, error });
        }
      } while (this.drainAgain.has(accountId) && this.running);
    })().finally(() => this.drains.delete(accountId));
    this.drains.set(accountId, drain);
    return drain;
  }

  private async drainOnce(accountId: string): Promise<void> {
    for (;;) {
      if (!this.running) return;
      const until = this.backoffUntil.get(accountId);
      if (until !== undefined) {
        const remaining = until - this.clock.now();
        if (remaining > 0) {
          this.armRetry(accountId, remaining);
          return;
        }
        this.backoffUntil.delete(accountId);
      }
      // Parked until the device is back online (or the fallback fires).
      if (this.parkedOffline.has(accountId)) return;
      const [row] = await this.db.pendingActions.listPending(accountId);
      if (!row) return;
      const adapter = this.resolveAdapter(accountId);
      if (!adapter) return;
      if (!this.power.isOnline()) {
        this.parkOffline(accountId);
        return;
      }
      await this.db.pendingActions.markInFlight(row.id);
      try {
        await this.dispatch(adapter, row.op, row.payload);
        await this.db.pendingActions.complete(row.id);
      } catch (error) {
        if (!(await this.handleFailure(accountId, row, error))) return;
      }
    }
  }

  /** Answers whether the drain goes on with the next row. */
  private async handleFailure(accountId: string, row: QueuedAction, error: unknown): Promise<boolean> {
    const attempts = row.attempts + 1;
    const message = failureMessage(error);
    const details = { accountId, op: row.op, id: row.id, attempt: attempts, max: this.maxAttempts, message };
    if (error instanceof AdapterError && error.category === "offline") {
      await this.db.pendingActions.markPending(row.id);
      this.parkOffline(accountId);
      return false;
    }
    if (isGoneLike(error)) {
      this.log.info("action target gone upstream — silent complete", details);
      await this.db.pendingActions.complete(row.id);
      return true;
    }
    if (error instanceof AdapterError && (error.category === "auth" || error.category === "permanent")) {
      this.log.warn("action failed permanently (non-retryable) — rolling back", details);
      await this.db.pendingActions.markFailedHard(row.id, message);
      return true;
    }
    if (attempts >= this.maxAttempts) {
      this.log.warn("action failed permanently — rolling back", details);
      await this.db.pendingActions.markFailedHard(row.id, message);
      return true;
    }
    this.log.warn("action failed — will retry", details);
    await this.db.pendingActions.markPending(row.id);
    // The whole account waits: later rows may depend on this one.
    const delay = Math.min(this.baseBackoffMs * 2 ** attempts, this.maxBackoffMs);
    this.backoffUntil.set(accountId, this.clock.now() + delay);
    this.armRetry(accountId, delay);
    return false;
  }

  private armRetry(accountId: string, ms: number): void {
    const previous = this.retryTimers.get(accountId);
    if (previous !== undefined) this.clock.clearTimeout(previous);
    this.retryTimers.set(
      accountId,
      this.clock.setTimeout(() => {
        this.retryTimers.delete(accountId);
        if (this.running) void this.drainAccount(accountId);
      }, ms),
    );
  }

  private parkOffline(accountId: string): void {
    this.parkedOffline.add(accountId);
    // Armed once: the online event may be missed.
    this.fallbackTimer ??= this.clock.setTimeout(() => {
      this.fallbackTimer = null;
      this.drainParked();
    }, this.offlineFallbackMs);
  }

  private drainParked(): void {
    if (this.fallbackTimer !== null) this.clock.clearTimeout(this.fallbackTimer);
    this.fallbackTimer = null;
    if (!this.running) return;
    const parked = [...this.parkedOffline];
    this.parkedOffline.clear();
    for (const accountId of parked) void this.drainAccount(accountId);
  }

  /** Resolves when no drain is running; for tests and shutdown. */
  async idle(): Promise<void> {
    while (this.drains.size > 0) await Promise.all([...this.drains.values()]);
  }
}
