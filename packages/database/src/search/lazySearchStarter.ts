let starter: (() => Promise<unknown>) | null = null;
let started: Promise<void> | null = null;

/** Replaces any earlier starter and forgets a previous start. */
export function registerLazySearchStarter(fn: () => Promise<unknown>): void {
  starter = fn;
  started = null;
}

/**
 * Runs the starter once; concurrent and later calls share its promise. A
 * failed start is forgotten, so the next trigger tries again.
 */
export function ensureSearchSubsystem(): Promise<void> {
  const fn = starter;
  if (!fn) return Promise.resolve();
  if (!started) {
    const attempt: Promise<void> = Promise.resolve()
      .then(fn)
      .then(
        () => undefined,
        (error: unknown) => {
          console.error("[searchBootstrap] lazy init failed (non-fatal):", error);
          if (started === attempt) started = null;
        },
      );
    started = attempt;
  }
  return started;
}

export function hasSearchStartedLazy(): boolean {
  return started !== null;
}
