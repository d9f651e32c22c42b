import type { Logger } from "../observability/logger";
import type { SyncClock } from "./clock";

export const CYCLE_WATCHDOG_MS = 120_000;

export type CyclePhase = "pullChanges" | "bootstrapFirstPage";

/** Warns once about a cycle that has not ended; changes no status. Returns the disarm. */
export function armWatchdog(clock: SyncClock, log: Logger, accountId: string, phase: CyclePhase): () => void {
  const startedAt = clock.now();
  const timer = clock.setTimeout(() => {
    log.warn("[SyncEngine] sync cycle exceeded watchdog — likely hung", {
      accountId,
      phase,
      elapsedMs: clock.now() - startedAt,
    });
  }, CYCLE_WATCHDOG_MS);
  return () => clock.clearTimeout(timer);
}
