import { AdapterError } from "../../adapters/adapterError";
import { createLogger, type Logger } from "../../observability/logger";
import { type ActivitySource, ActivityGate } from "../activityGate";
import { type SyncClock, systemClock } from "../clock";
import {
  type BackfillPageResult,
  type BackfillTask,
  type BackfillTaskKind,
  withPageToken,
} from "./backfillTask";

export type BackfillHandler = (task: BackfillTask) => Promise<BackfillPageResult>;
export type KindHandler<K extends BackfillTaskKind> = (
  task: Extract<BackfillTask, { kind: K }>,
) => Promise<BackfillPageResult>;

export interface BackfillSchedulerOptions {
  bus: ActivitySource | null;
  runPage: BackfillHandler;
  baseBackoffMs?: number;
  maxBackoffMs?: number;
  maxAttempts?: number;
  onChange?: () => void;
  startupLockoutMs?: number;
  deepIdleMs?: number;
  /** False while the device is offline. */
  shouldProceedForNetwork?: () => boolean;
  clock?: SyncClock;
  logger?: Logger;
}

interface QueuedTask {
  task: BackfillTask;
  attempts: number;
}

const NEXT_PAGE_MS = 100;
const PARKED_LOG_EVERY_MS = 30_000;

const id8 = (accountId: string) => accountId.slice(0, 8);
const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

/**
 * Background paging of older mail, folder ids and the search index: a FIFO
 * queue per account, one page at a time per account, accounts in parallel,
 * only while the user is not working, with retries and back-off.
 */
export class BackfillScheduler {
  private readonly clock: SyncClock;
  private readonly log: Logger;
  private readonly gate: ActivityGate;
  private readonly queues = new Map<string, QueuedTask[]>();
  private readonly running = new Set<string>();
  private readonly ticks = new Map<string, unknown>();
  private readonly handlers = new Map<BackfillTaskKind, BackfillHandler>();
  private readonly listeners = new Set<() => void>();
  private readonly baseBackoffMs: number;
  private readonly maxBackoffMs: number;
  private readonly maxAttempts: number;
  private lastParkedLogAt: number | null = null;
  private started = false;
  private stopped = false;

  constructor(private readonly options: BackfillSchedulerOptions) {
    this.clock = options.clock ?? systemClock;
    this.log = options.logger ?? createLogger("corvanta.sync");
    this.baseBackoffMs = options.baseBackoffMs ?? 30_000;
    this.maxBackoffMs = options.maxBackoffMs ?? 300_000;
    this.maxAttempts = options.maxAttempts ?? 5;
    this.gate = new ActivityGate({
      bus: options.bus,
      clock: this.clock,
      startupLockoutMs: options.startupLockoutMs ?? 30_000,
      deepIdleMs: options.deepIdleMs ?? 15_000,
      ...(options.shouldProceedForNetwork
        ? { shouldProceedForNetwork: options.shouldProceedForNetwork }
        : {}),
      onChange: () => this.resumeAll(),
    });
  }

  start(): void {
    this.started = true;
    this.stopped = false;
    this.resumeAll();
  }

  stop(): void {
    this.stopped = true;
    this.gate.dispose();
    for (const timer of this.ticks.values()) this.clock.clearTimeout(timer);
    this.ticks.clear();
  }

  enqueue(task: BackfillTask): void {
    const queue = this.queues.get(task.accountId) ?? [];
    queue.push({ task, attempts: 0 });
    this.queues.set(task.accountId, queue);
    if (task.kind !== "envelope_hydrate") {
      const mailbox = "mailboxId" in task ? ` mailbox=${task.mailboxId}` : "";
      this.log.info(
        `[backfill] enqueue kind=${task.kind} acct=${id8(task.accountId)}${mailbox} queued=${queue.length}`,
      );
    }
    this.changed();
    if (this.gate.isOpen()) this.scheduleTick(task.accountId, 0);
    else {
      this.gate.armWake();
      this.logParked();
    }
  }

  /** A handler runs its kind in place of `runPage`; the last one registered wins. */
  registerHandler<K extends BackfillTaskKind>(kind: K, handler: KindHandler<K>): void {
    // Only tasks of this kind reach it: the tick looks handlers up by the task's kind.
    this.handlers.set(kind, handler as BackfillHandler);
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  getTaskCount(accountId: string): number {
    return this.queues.get(accountId)?.length ?? 0;
  }

  /** Queued or running. */
  hasTask(accountId: string, predicate: (task: BackfillTask) => boolean): boolean {
    return (this.queues.get(accountId) ?? []).some((queued) => predicate(queued.task));
  }

  isRunning(accountId: string): boolean {
    return this.running.has(accountId);
  }

  private pendingTasks(): number {
    let count = 0;
    for (const queue of this.queues.values()) count += queue.length;
    return count;
  }

  private logParked(): void {
    const verdict = this.gate.verdict();
    if (verdict.open) return;
    const now = this.clock.now();
    if (this.lastParkedLogAt !== null && now - this.lastParkedLogAt < PARKED_LOG_EVERY_MS) return;
    this.lastParkedLogAt = now;
    this.log.info(`[backfill] parked: ${verdict.reason} pendingTasks=${this.pendingTasks()}`);
  }

  private resumeAll(): void {
    if (!this.gate.isOpen()) return;
    for (const [accountId, queue] of this.queues) if (queue.length > 0) this.scheduleTick(accountId, 0);
  }

  private scheduleTick(accountId: string, delayMs: number): void {
    if (this.stopped || this.ticks.has(accountId)) return;
    const timer = this.clock.setTimeout(() => {
      this.ticks.delete(accountId);
      void this.tick(accountId);
    }, delayMs);
    this.ticks.set(accountId, timer);
  }

  private replaceTick(accountId: string, delayMs: number): void {
    const timer = this.ticks.get(accountId);
    if (timer !== undefined) this.clock.clearTimeout(timer);
    this.ticks.delete(accountId);
    this.scheduleTick(accountId, delayMs);
  }

  private async tick(accountId: string): Promise<void> {
    if (this.stopped || !this.started || this.running.has(accountId)) return;
    if (!this.gate.isOpen()) {
      this.gate.armWake();
      this.logParked();
      return;
    }
    const head = this.queues.get(accountId)?.[0];
    if (!head) return;
    this.running.add(accountId);
    this.changed();
    const { task } = head;
    let next = NEXT_PAGE_MS;
    try {
      const result = await (this.handlers.get(task.kind) ?? this.options.runPage)(task);
      if (this.stopped) return;
      if (task.kind !== "envelope_hydrate")
        this.log.info(
          `[backfill] page kind=${task.kind} acct=${id8(accountId)} committed=${result.committed} done=${result.done}`,
        );
      if (result.done) this.removeHead(accountId, head);
      else {
        head.task = withPageToken(task, result.nextPageToken);
        head.attempts = 0;
      }
    } catch (error) {
      if (this.stopped) return;
      next = this.failed(accountId, head, error) ?? NEXT_PAGE_MS;
    } finally {
      this.running.delete(accountId);
      if (!this.stopped) this.changed();
    }
    if ((this.queues.get(accountId)?.length ?? 0) > 0) this.replaceTick(accountId, next);
  }

  /** The delay before the next try, or null when the task was dropped. */
  private failed(accountId: string, head: QueuedTask, error: unknown): number | null {
    head.attempts += 1;
    const { kind } = head.task;
    const message = messageOf(error);
    if (error instanceof AdapterError && error.category === "auth") {
      this.log.warn(`[backfill] task dropped (auth) kind=${kind} acct=${id8(accountId)}: ${message}`);
      this.removeHead(accountId, head);
      return null;
    }
    if (head.attempts >= this.maxAttempts) {
      this.log.warn(
        `[backfill] task dropped (exhausted ${head.attempts} attempts) kind=${kind} acct=${id8(accountId)}: ${message}`,
      );
      this.removeHead(accountId, head);
      return null;
    }
    const delay =
      error instanceof AdapterError && error.category === "quota" && error.retryAfterMs !== undefined
        ? Math.min(error.retryAfterMs, this.maxBackoffMs)
        : Math.min(this.baseBackoffMs * 2 ** head.attempts, this.maxBackoffMs);
    this.log.warn(
      `[backfill] page error kind=${kind} acct=${id8(accountId)} attempt=${head.attempts}/${this.maxAttempts} retryIn=${Math.round(delay / 1000)}s: ${message}`,
    );
    return delay;
  }

  private removeHead(accountId: string, head: QueuedTask): void {
    const queue = this.queues.get(accountId);
    if (queue?.[0] === head) queue.shift();
    this.changed();
  }

  private changed(): void {
    this.options.onChange?.();
    for (const listener of [...this.listeners]) {
      try {
        listener();
      } catch (error) {
        this.log.warn("[backfill] listener threw:", error);
      }
    }
  }
}
