import { AdapterError } from "@corvanta/core/adapters/adapterError";
import type { SyncClock } from "@corvanta/core/sync/clock";
import { jitterMs } from "@corvanta/core/utils/jitter";

import {
  FOREGROUND_RESYNC_WORKERS,
  isBackstopDue,
  isGmailPushBackstopEligible,
  isPollEligible,
  isTutaPushBackstopEligible,
  POLL_INTERVAL_MS,
  type PollEntry,
  SEED_DELAY_MS,
  TICK_HARD_TIMEOUT_MS,
} from "./newMailPollRules";

/** What the poller reads and drives: the inbox store, the sync engine, connectivity and the app's state. */
export interface NewMailPollerDeps {
  accounts(): readonly PollEntry[];
  pushDisabledAccountIds(): ReadonlySet<string>;
  setSyncSkipUntil(accountId: string, until: number | null): void;
  shouldProactivelySync(): boolean;
  engine: {
    pullChanges(accountId: string): Promise<void>;
    refreshTrackedFolderIds?(accountId: string): Promise<void>;
    isCircuitOpen(accountId: string): boolean;
    resetAuthFailureBreaker(accountId: string): void;
  };
  /** Calls back with "active" when the window comes back to the front. */
  subscribeAppState(listener: (state: "active" | "background" | "inactive") => void): () => void;
  clock: SyncClock;
  random?: () => number;
  log?: Pick<Console, "warn">;
}

const label = (entry: PollEntry) => `${entry.account.id} (${entry.account.provider})`;

/**
 * The pull half of new-mail delivery: every minute it pulls the accounts no
 * push channel covers, every third minute also the push accounts whose
 * channel can go quiet, and everything when the window returns to the front.
 */
export class NewMailPoller {
  private tickCount = 0;
  private readonly timers = new Set<unknown>();
  private readonly unsubscribeAppState: () => void;
  private disposed = false;

  constructor(private readonly deps: NewMailPollerDeps) {
    this.after(SEED_DELAY_MS, () => void this.tick());
    this.scheduleLoop();
    this.unsubscribeAppState = deps.subscribeAppState((state) => {
      if (state === "active") void this.resyncForeground();
    });
  }

  dispose(): void {
    this.disposed = true;
    for (const timer of this.timers) this.deps.clock.clearTimeout(timer);
    this.timers.clear();
    this.unsubscribeAppState();
  }

  private get log(): Pick<Console, "warn"> {
    return this.deps.log ?? console;
  }

  private after(ms: number, run: () => void): unknown {
    const timer = this.deps.clock.setTimeout(() => {
      this.timers.delete(timer);
      if (!this.disposed) run();
    }, ms);
    this.timers.add(timer);
    return timer;
  }

  private forget(timer: unknown): void {
    this.deps.clock.clearTimeout(timer);
    this.timers.delete(timer);
  }

  /** The next wait starts only after the tick, or its watchdog, is over. */
  private scheduleLoop(): void {
    this.after(jitterMs(POLL_INTERVAL_MS, this.deps.random), () => {
      void this.tickWithWatchdog().then(() => {
        if (!this.disposed) this.scheduleLoop();
      });
    });
  }

  private async tickWithWatchdog(): Promise<void> {
    let watchdog: unknown = null;
    const timedOut = new Promise<void>((resolve) => {
      watchdog = this.after(TICK_HARD_TIMEOUT_MS, () => {
        this.log.warn("[poller] tick exceeded hard timeout; releasing scheduler");
        resolve();
      });
    });
    await Promise.race([this.tick(), timedOut]);
    this.forget(watchdog);
  }

  private async tick(): Promise<void> {
    const { deps } = this;
    if (!deps.shouldProactivelySync()) return;
    const now = deps.clock.now();
    const entries = deps.accounts();
    const pushDisabled = deps.pushDisabledAccountIds();
    const disabled = (entry: PollEntry) => pushDisabled.has(entry.account.id);
    const due = entries.filter((entry) => isPollEligible(entry, disabled(entry), now));
    this.tickCount += 1;
    if (isBackstopDue(this.tickCount)) {
      due.push(...entries.filter((entry) => isGmailPushBackstopEligible(entry, disabled(entry), now)));
      due.push(...entries.filter((entry) => isTutaPushBackstopEligible(entry, disabled(entry), now)));
    }
    for (const entry of due) {
      if (this.disposed) return;
      await this.pull(entry);
    }
  }

  private async pull(entry: PollEntry): Promise<void> {
    const { deps } = this;
    const accountId = entry.account.id;
    try {
      await deps.engine.pullChanges(accountId);
      this.refreshFolders(accountId);
      if (entry.syncSkipUntil !== null) deps.setSyncSkipUntil(accountId, null);
    } catch (error) {
      if (error instanceof AdapterError && error.category === "quota" && error.retryAfterMs !== undefined) {
        const until = deps.clock.now() + error.retryAfterMs;
        deps.setSyncSkipUntil(accountId, until);
        this.log.warn(
          `[poller] account ${accountId} (${entry.account.provider}) quota — skipping until ${new Date(until).toISOString()}`,
        );
        return;
      }
      this.log.warn(`[poller] account ${label(entry)} pull failed:`, error);
    }
  }

  private refreshFolders(accountId: string): void {
    void this.deps.engine
      .refreshTrackedFolderIds?.(accountId)
      .catch((error: unknown) =>
        this.log.warn(`[poller] refreshTrackedFolderIds(${accountId}) failed:`, error),
      );
  }

  /** Coming back to the window is an explicit "try again": push, quota and connectivity are not asked. */
  private async resyncForeground(): Promise<void> {
    const { deps } = this;
    const pushDisabled = deps.pushDisabledAccountIds();
    const queue = deps.accounts().filter((entry) => entry.adapter !== null && entry.locked !== true);
    const worker = async () => {
      for (let entry = queue.shift(); entry && !this.disposed; entry = queue.shift()) {
        const accountId = entry.account.id;
        if (deps.engine.isCircuitOpen(accountId)) deps.engine.resetAuthFailureBreaker(accountId);
        if (pushDisabled.has(accountId)) this.refreshFolders(accountId);
        await deps.engine
          .pullChanges(accountId)
          .catch((error: unknown) =>
            this.log.warn(`[poller] AppState→active resync failed for ${label(entry)}:`, error),
          );
      }
    };
    await Promise.all(Array.from({ length: Math.min(FOREGROUND_RESYNC_WORKERS, queue.length) }, worker));
  }
}
