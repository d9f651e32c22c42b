import { getStartupStep } from "@corvanta/app-shell/startup/startupSteps";
import { useInboxStore } from "@corvanta/app-shell/stores/inboxStore";
import type { SyncClock } from "@corvanta/core/sync/clock";

export const POST_ACCOUNTS_HOOK_DELAY_MS = 50;

async function guarded(name: "calendarQueryPrewarm" | "proactiveRefreshIfStale", failure: string) {
  try {
    await getStartupStep(name)?.();
  } catch (error) {
    console.warn(failure, error);
  }
}

/**
 * Once the store first lists accounts, runs the work that needs them (the
 * calendar query pre-warm, the refresh of tokens close to expiry) a moment
 * later, and only once.
 */
export function armPostAccountsHooks(clock: SyncClock): void {
  const unsubscribe = useInboxStore.subscribe((state, previousState) => {
    const count = state.accounts.length;
    const changed = count !== previousState.accounts.length;
    if (count === 0 || !changed) return;
    unsubscribe();
    clock.setTimeout(() => {
      void guarded("calendarQueryPrewarm", "[bootstrap] calendar query prewarm failed:");
      void guarded("proactiveRefreshIfStale", "[bootstrap] proactiveRefreshIfStale failed (non-fatal):");
    }, POST_ACCOUNTS_HOOK_DELAY_MS);
  });
}
