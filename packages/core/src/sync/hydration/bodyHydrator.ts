import { isAbortError } from "../../adapters/abort";
import type { EmailAdapter } from "../../adapters/emailAdapter";
import { createLogger, type Logger } from "../../observability/logger";
import { type ActivitySource, ActivityGate } from "../activityGate";
import { type SyncClock, systemClock } from "../clock";
import type { BodyHydratorPort } from "../syncEngineDeps";
import { type BodyBlobSink, type BodyCommit, buildBodyCommit } from "./bodyCommit";
import { BodyQueue, type BodyQueueEntry } from "./bodyQueue";
import { CommitBuffer } from "./commitBuffer";

/** What the hydrator needs of the mail store. */
export interface BodyHydratorStore {
  /** Bodies, attachments, stripped text, preview and the hydrated flag, in one transaction. */
  hydrateBodiesAtomic(inputs: readonly BodyCommit[]): Promise<void>;
  readonly emails: {
    get(accountId: string, id: string): Promise<{ bodyHydrated: boolean } | null>;
  };
}

export interface BodyHydratorDeps {
  db: BodyHydratorStore;
  resolve: (accountId: string) => EmailAdapter | null;
  /** Where attachment bytes that arrive with a body are kept. */
  blobs?: BodyBlobSink | null;
  /** Background fetches per account; 0 pauses them. */
  concurrency?: number;
  globalConcurrency?: number;
  onBodyHydrated?: (accountId: string, emailId: string) => void;
  /** Without one the background gate is always open. */
  bus?: ActivitySource | null;
  deepIdleMs?: number;
  startupLockoutMs?: number;
  largeBodyThresholdBytes?: number;
  commitBatchSize?: number;
  commitFlushMs?: number;
  maxHydrateFailures?: number;
  /** How many queued messages a background fetch names as coming next, and their bytes at most. */
  upcomingHint?: number;
  upcomingHintBytes?: number;
  clock?: SyncClock;
  logger?: Logger;
}

export const BODY_HYDRATION_DEFAULTS = {
  concurrency: 3,
  globalConcurrency: 6,
  deepIdleMs: 120_000,
  startupLockoutMs: 600_000,
  largeBodyThresholdBytes: 5_000_000,
  commitBatchSize: 8,
  commitFlushMs: 50,
  maxHydrateFailures: 3,
  upcomingHint: 100,
  upcomingHintBytes: 4_000_000,
} as const;

/** Sorts before every background entry, whose priorities are −receivedAt. */
const CLICKED_PRIORITY = Number.MIN_SAFE_INTEGER;

interface InFlight {
  accountId: string;
  controller: AbortController;
  userClick: boolean;
  startedAt: number;
}

const keyOf = (accountId: string, emailId: string) => `${accountId}|${emailId}`;

/**
 * Fetches message bodies in the background, newest first, only while the user
 * is not working, within per-account and global caps. A message the user
 * opens jumps every queue, cap and gate.
 */
export class BodyHydrator implements BodyHydratorPort {
  private readonly settings: typeof BODY_HYDRATION_DEFAULTS;
  private readonly clock: SyncClock;
  private readonly log: Logger;
  private readonly gate: ActivityGate;
  private readonly buffer: CommitBuffer;
  private readonly queues = new Map<string, BodyQueue>();
  private readonly entries = new Map<string, BodyQueueEntry>();
  private readonly inFlight = new Map<string, InFlight>();
  private readonly failures = new Map<string, number>();
  /** Per account, the ids named as coming next that have not started yet. */
  private readonly named = new Map<string, Set<string>>();
  private drainWaiters: (() => void)[] = [];
  private concurrency: number;
  private sequence = 0;
  private fetchOrder = 0;
  /** Clicks still asking the store whether the body is there. */
  private lookups = 0;
  private stopped = false;

  constructor(private readonly deps: BodyHydratorDeps) {
    this.settings = {
      concurrency: deps.concurrency ?? BODY_HYDRATION_DEFAULTS.concurrency,
      globalConcurrency: deps.globalConcurrency ?? BODY_HYDRATION_DEFAULTS.globalConcurrency,
      deepIdleMs: deps.deepIdleMs ?? BODY_HYDRATION_DEFAULTS.deepIdleMs,
      startupLockoutMs: deps.startupLockoutMs ?? BODY_HYDRATION_DEFAULTS.startupLockoutMs,
      largeBodyThresholdBytes:
        deps.largeBodyThresholdBytes ?? BODY_HYDRATION_DEFAULTS.largeBodyThresholdBytes,
      commitBatchSize: deps.commitBatchSize ?? BODY_HYDRATION_DEFAULTS.commitBatchSize,
      commitFlushMs: deps.commitFlushMs ?? BODY_HYDRATION_DEFAULTS.commitFlushMs,
      maxHydrateFailures: deps.maxHydrateFailures ?? BODY_HYDRATION_DEFAULTS.maxHydrateFailures,
      upcomingHint: deps.upcomingHint ?? BODY_HYDRATION_DEFAULTS.upcomingHint,
      upcomingHintBytes: deps.upcomingHintBytes ?? BODY_HYDRATION_DEFAULTS.upcomingHintBytes,
    } as typeof BODY_HYDRATION_DEFAULTS;
    this.concurrency = this.settings.concurrency;
    this.clock = deps.clock ?? systemClock;
    this.log = deps.logger ?? createLogger("corvanta.sync");
    this.gate = new ActivityGate({
      bus: deps.bus ?? null,
      clock: this.clock,
      startupLockoutMs: this.settings.startupLockoutMs,
      deepIdleMs: this.settings.deepIdleMs,
      onChange: () => this.pumpAll(),
    });
    this.buffer = new CommitBuffer({
      write: (commits) => deps.db.hydrateBodiesAtomic(commits),
      clock: this.clock,
      log: this.log,
      batchSize: this.settings.commitBatchSize,
      flushMs: this.settings.commitFlushMs,
    });
  }

  enqueue(accountId: string, emailId: string, priority: number, envelopeSize?: number): void {
    if (this.stopped) return;
    const key = keyOf(accountId, emailId);
    if ((this.failures.get(key) ?? 0) >= this.settings.maxHydrateFailures) return;
    const queued = this.entries.get(key);
    if (queued) {
      if (priority < queued.priority && !this.inFlight.has(key)) {
        this.queueOf(accountId).tombstone(queued);
        this.push(accountId, emailId, priority, queued.priorityFetch, envelopeSize ?? queued.envelopeSize);
      }
      this.pump(accountId);
      return;
    }
    this.push(accountId, emailId, priority, false, envelopeSize ?? null);
    queueMicrotask(() => this.pump(accountId));
  }

  prioritize(accountId: string, emailId: string): void {
    if (this.stopped) return;
    const key = keyOf(accountId, emailId);
    const running = this.inFlight.get(key);
    if (running) {
      if (!running.controller.signal.aborted) {
        running.userClick = true;
        return;
      }
      // A pause dropped that fetch just now; the click fetches afresh.
      this.push(accountId, emailId, CLICKED_PRIORITY, true, this.entries.get(key)?.envelopeSize ?? null);
      this.pump(accountId);
      return;
    }
    void this.prioritizeUnlessStored(accountId, emailId);
  }

  setConcurrency(concurrency: number): void {
    const lowered = concurrency < this.concurrency;
    this.concurrency = concurrency;
    if (lowered) {
      const background = [...this.inFlight.values()]
        .filter((fetch) => !fetch.userClick)
        .sort((a, b) => b.startedAt - a.startedAt);
      for (const fetch of background.slice(0, Math.max(0, background.length - concurrency)))
        fetch.controller.abort();
    }
    this.pumpAll();
  }

  /** Resolves once no queued, running or buffered work remains. */
  async drain(): Promise<void> {
    for (;;) {
      if (this.idle()) {
        await this.buffer.settled();
        if (this.idle() && this.buffer.pending === 0) return;
        continue;
      }
      await new Promise<void>((wake) => this.drainWaiters.push(wake));
    }
  }

  stop(): void {
    this.stopped = true;
    this.named.clear();
    this.gate.dispose();
    this.buffer.stop();
    this.wakeDrainWaiters();
  }

  private idle(): boolean {
    return this.inFlight.size === 0 && this.liveQueued() === 0 && this.lookups === 0;
  }

  /** Whether the message's body is stored already; unknown counts as not, so a click still shows a body. */
  private async isStored(accountId: string, emailId: string): Promise<boolean> {
    try {
      return (await this.deps.db.emails.get(accountId, emailId))?.bodyHydrated === true;
    } catch {
      return false;
    }
  }

  /**
   * A message opened while queued is looked up in the store first as well: a
   * mailbox's first full listing names the messages of its first page as new,
   * queueing again bodies stored already, and the click would download the
   * whole message again before showing it.
   */
  private async prioritizeUnlessStored(accountId: string, emailId: string): Promise<void> {
    this.lookups += 1;
    const stored = await this.isStored(accountId, emailId).finally(() => {
      this.lookups -= 1;
    });
    if (this.stopped) return;
    const key = keyOf(accountId, emailId);
    if (this.inFlight.has(key)) {
      this.prioritize(accountId, emailId);
      return;
    }
    const queued = this.entries.get(key);
    if (stored) {
      if (queued) {
        this.queueOf(accountId).tombstone(queued);
        this.forget(key, queued);
      }
      this.wakeDrainWaiters();
      this.notifyHydrated(accountId, emailId);
      return;
    }
    if (queued) {
      if (queued.priority > CLICKED_PRIORITY) {
        this.queueOf(accountId).tombstone(queued);
        this.push(accountId, emailId, CLICKED_PRIORITY, true, queued.envelopeSize);
      } else {
        queued.priorityFetch = true;
      }
    } else {
      this.push(accountId, emailId, CLICKED_PRIORITY, true, null);
    }
    this.pump(accountId);
  }

  private push(
    accountId: string,
    emailId: string,
    priority: number,
    priorityFetch: boolean,
    envelopeSize: number | null,
  ): void {
    const entry: BodyQueueEntry = {
      accountId,
      emailId,
      priority,
      sequence: ++this.sequence,
      tombstoned: false,
      priorityFetch,
      envelopeSize,
    };
    this.entries.set(keyOf(accountId, emailId), entry);
    this.queueOf(accountId).push(entry);
  }

  private queueOf(accountId: string): BodyQueue {
    let queue = this.queues.get(accountId);
    if (!queue) {
      queue = new BodyQueue();
      this.queues.set(accountId, queue);
    }
    return queue;
  }

  private liveQueued(): number {
    let live = 0;
    for (const queue of this.queues.values()) live += queue.size;
    return live;
  }

  private backgroundInFlight(accountId?: string): number {
    let count = 0;
    for (const fetch of this.inFlight.values())
      if (!fetch.userClick && (accountId === undefined || fetch.accountId === accountId)) count += 1;
    return count;
  }

  private pumpAll(): void {
    for (const accountId of this.queues.keys()) this.pump(accountId);
  }

  private pump(accountId: string): void {
    this.fill(accountId);
    this.wakeDrainWaiters();
  }

  private fill(accountId: string): void {
    const queue = this.queues.get(accountId);
    while (!this.stopped && queue) {
      const head = queue.peek();
      if (!head) return;
      if (!head.priorityFetch && !this.backgroundMayStart(accountId)) return;
      queue.pop();
      const key = keyOf(accountId, head.emailId);
      if (
        !head.priorityFetch &&
        head.envelopeSize !== null &&
        head.envelopeSize > this.settings.largeBodyThresholdBytes
      ) {
        // Fetched only when the user opens it.
        this.forget(key, head);
        continue;
      }
      this.start(head, key);
    }
  }

  private backgroundMayStart(accountId: string): boolean {
    if (this.backgroundInFlight(accountId) >= this.concurrency) return false;
    if (this.backgroundInFlight() >= this.settings.globalConcurrency) return false;
    if (this.gate.isOpen()) return true;
    this.gate.armWake();
    return false;
  }

  private start(entry: BodyQueueEntry, key: string): void {
    const fetch: InFlight = {
      accountId: entry.accountId,
      controller: new AbortController(),
      userClick: entry.priorityFetch,
      startedAt: ++this.fetchOrder,
    };
    this.inFlight.set(key, fetch);
    this.named.get(entry.accountId)?.delete(entry.emailId);
    void this.hydrate(entry, key, fetch).finally(() => {
      if (this.inFlight.get(key) === fetch) this.inFlight.delete(key);
      this.wakeDrainWaiters();
      this.pumpAll();
    });
  }

  private async hydrate(entry: BodyQueueEntry, key: string, fetch: InFlight): Promise<void> {
    const { accountId, emailId } = entry;
    const signal = fetch.controller.signal;
    try {
      const adapter = this.deps.resolve(accountId);
      if (!adapter) {
        this.forget(key, entry);
        return;
      }
      // A click fetches its message alone; background fetches name what follows so it can ride along.
      const upcoming = fetch.userClick ? undefined : this.upcoming(accountId);
      const options = { signal, upcoming };
      const email = await (adapter.getEmailBody?.(emailId, options) ?? adapter.getEmail(emailId, options));
      if (signal.aborted) {
        this.forget(key, entry);
        return;
      }
      const commit = await buildBodyCommit(accountId, email, this.deps.blobs ?? null, this.log);
      if (fetch.userClick) await this.buffer.flush(commit);
      else this.buffer.add(commit);
      this.forget(key, entry);
      this.failures.delete(key);
      this.notifyHydrated(accountId, emailId);
    } catch (error) {
      this.forget(key, entry);
      if (signal.aborted || isAbortError(error)) return;
      this.countFailure(key, accountId, emailId, error);
    }
  }

  /**
   * The background fetches due next, none the user must open to get, within
   * the byte budget: only those not named before, and only once half of
   * those named have started, so the queue is looked over about once per
   * half a hint instead of on every fetch.
   */
  private upcoming(accountId: string): string[] {
    let named = this.named.get(accountId);
    if (!named) {
      named = new Set();
      this.named.set(accountId, named);
    }
    if (named.size >= this.settings.upcomingHint / 2) return [];
    const ids: string[] = [];
    let bytes = 0;
    for (const entry of this.queues.get(accountId)?.upcoming(this.settings.upcomingHint) ?? []) {
      if (entry.priorityFetch || entry.envelopeSize === null) break;
      if (entry.envelopeSize > this.settings.largeBodyThresholdBytes) continue;
      bytes += entry.envelopeSize;
      if (bytes > this.settings.upcomingHintBytes) break;
      if (named.has(entry.emailId)) continue;
      named.add(entry.emailId);
      ids.push(entry.emailId);
    }
    return ids;
  }

  /** A click may have queued the key afresh meanwhile: that entry stays. */
  private forget(key: string, entry: BodyQueueEntry): void {
    if (this.entries.get(key) === entry) this.entries.delete(key);
  }

  private countFailure(key: string, accountId: string, emailId: string, error: unknown): void {
    const failures = (this.failures.get(key) ?? 0) + 1;
    this.failures.set(key, failures);
    if (failures >= this.settings.maxHydrateFailures)
      this.log.warn(
        `[BodyHydrator] ${accountId}/${emailId} failed ${failures}x — giving up for this session (a click on the email still retries)`,
        error,
      );
    else this.log.warn(`[BodyHydrator] ${accountId}/${emailId}`, error);
  }

  private notifyHydrated(accountId: string, emailId: string): void {
    queueMicrotask(() => {
      try {
        this.deps.onBodyHydrated?.(accountId, emailId);
      } catch (error) {
        this.log.warn("[BodyHydrator] onBodyHydrated threw", error);
      }
    });
  }

  private wakeDrainWaiters(): void {
    const waiters = this.drainWaiters;
    this.drainWaiters = [];
    for (const wake of waiters) wake();
  }
}
