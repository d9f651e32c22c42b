export const PAGE_UNLOAD_SHUTDOWN_MS = 2_000;

type Drain = () => unknown;

interface NamedDrain {
  run: Drain;
  label: string;
}

export interface BarrierTimers {
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

const realTimers: BarrierTimers = {
  setTimeout: (run, ms) => setTimeout(run, ms),
  clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

/**
 * Gives running work an ordered, bounded chance to finish when the page goes
 * away: the signal aborts adapter calls, then the drains run one at a time in
 * the order they were added, so flushes and the store close never interleave.
 */
export class ShutdownBarrier {
  private readonly controller = new AbortController();
  private readonly drains: NamedDrain[] = [];
  private shuttingDown = false;
  private done: Promise<void> | null = null;

  constructor(private readonly timers: BarrierTimers = realTimers) {}

  get signal(): AbortSignal {
    return this.controller.signal;
  }

  get isShuttingDown(): boolean {
    return this.shuttingDown;
  }

  addDrain(run: Drain, label?: string): void {
    this.drains.push({ run, label: label ?? `drain#${this.drains.length}` });
  }

  /** Resolves when every drain finished, or after `timeoutMs` (0 or none: waits for all). */
  shutdown(timeoutMs?: number): Promise<void> {
    if (this.done) return this.done;
    this.shuttingDown = true;
    this.controller.abort();
    const all = this.runDrains();
    if (!timeoutMs) return (this.done = all);
    this.done = new Promise<void>((resolve) => {
      const timer = this.timers.setTimeout(resolve, timeoutMs);
      void all.then(() => {
        this.timers.clearTimeout(timer);
        resolve();
      });
    });
    return this.done;
  }

  private async runDrains(): Promise<void> {
    const total = this.drains.length;
    for (const [index, drain] of this.drains.entries()) {
      const position = `${index + 1}/${total}`;
      console.info(`[shutdown] drain ${position} "${drain.label}" start`);
      try {
        await drain.run();
        console.info(`[shutdown] drain ${position} "${drain.label}" done`);
      } catch (error) {
        console.warn(`[shutdownBarrier] drain "${drain.label}" failed:`, error);
      }
    }
  }
}

let barrier: ShutdownBarrier | null = null;

/** The page's one barrier, made on first use. */
export function getShutdownBarrier(): ShutdownBarrier {
  return (barrier ??= new ShutdownBarrier());
}

/** Installs a barrier of the caller's own (tests, a page reload in place). */
export function setShutdownBarrier(next: ShutdownBarrier | null): void {
  barrier = next;
}
