import type { SyncClock } from "@corvanta/core/sync/clock";
import type { SyncEngine } from "@corvanta/core/sync/syncEngine";
import { resolveOfflineRetentionDays } from "@corvanta/core/utils/offlineRetention";

import { useInboxStore } from "../stores/inboxStore";
import { ACTIVITY_IDLE_RESUME_MS, type ActivityBus } from "./activityBus";

export const BODY_CATCH_UP_DELAY_MS = 15_000;
const CATCH_UP_LIMIT = 50_000;
const CATCH_UP_BATCH = 75;
const CATCH_UP_PAUSE_MS = 75;
const DAY_MS = 86_400_000;

const sleep = (clock: SyncClock, ms: number) => new Promise<void>((done) => clock.setTimeout(done, ms));

async function untilNotActive(bus: ActivityBus, clock: SyncClock, stopped: () => boolean): Promise<void> {
  while (bus.getState() === "active" && !stopped()) await sleep(clock, ACTIVITY_IDLE_RESUME_MS);
}

/**
 * Queues the bodies still missing inside the kept window, once, after start-up
 * has settled; only with background download on and while the user is not busy.
 */
export function armBodyCatchUp(engine: SyncEngine, bus: ActivityBus, clock: SyncClock): () => void {
  let stopped = false;
  const isStopped = () => stopped;
  const timer = clock.setTimeout(() => {
    void (async () => {
      await untilNotActive(bus, clock, isStopped);
      const state = useInboxStore.getState();
      if (stopped || !state.backgroundDownload) return;
      const days = resolveOfflineRetentionDays({
        offlineModeEnabled: state.offlineModeEnabled,
        globalPreset: state.offlineRetentionPreset,
      });
      if (days === null) return;
      await engine.seedBodyHydrationCatchUp({
        minReceivedAt: clock.now() - days * DAY_MS,
        limit: CATCH_UP_LIMIT,
        batchSize: CATCH_UP_BATCH,
        yieldBetweenBatches: async () => {
          await sleep(clock, CATCH_UP_PAUSE_MS);
          await untilNotActive(bus, clock, isStopped);
        },
        shouldContinue: () => !stopped,
      });
    })().catch((error: unknown) =>
      console.warn("[startSyncEngine] body-hydration catch-up failed (non-fatal):", error),
    );
  }, BODY_CATCH_UP_DELAY_MS);
  return () => {
    stopped = true;
    clock.clearTimeout(timer);
  };
}
