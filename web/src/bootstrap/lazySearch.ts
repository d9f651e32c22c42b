import { isCalendarOnlyForRouting } from "@corvanta/app-shell/startup/accountRouting";
import { getActivityBus, hasActivityBus } from "@corvanta/app-shell/startup/activityBus";
import { useInboxStore } from "@corvanta/app-shell/stores/inboxStore";
import { getBackfillScheduler, hasBackfillScheduler } from "@corvanta/app-shell/sync/backfillScheduler";
import { waitBetweenBatches } from "@corvanta/app-shell/sync/janitorService";
import { systemClock } from "@corvanta/core/sync/clock";
import type { Database } from "@corvanta/database/database";
import type { DatabaseDriver } from "@corvanta/database/drivers/types";
import { openWindowsSearchDatabase } from "@corvanta/database/openSearchIndex";
import {
  initSearchSubsystem,
  type SearchBootstrapEntry,
} from "@corvanta/database/search/initSearchSubsystem";
import { registerLazySearchStarter } from "@corvanta/database/search/lazySearchStarter";

/** Search starts on first use, or this long after start-up at the latest. */
export const SEARCH_START_DELAY_MS = 30_000;

/** The accounts whose mail the index holds: those with an adapter, and Google accounts without Gmail. */
function searchEntries(): SearchBootstrapEntry[] {
  return useInboxStore
    .getState()
    .accounts.filter(
      (entry) =>
        entry.adapter !== null ||
        (entry.account.provider === "google" && isCalendarOnlyForRouting(entry.account)),
    )
    .map((entry) => ({ kind: entry.locked ? "locked" : "ready", account: { id: entry.account.id } }));
}

const userWorking = () => hasActivityBus() && getActivityBus().getState() === "active";

type Backfill = (entries: readonly SearchBootstrapEntry[]) => Promise<void>;

/**
 * Backfills every ready account once: those in the store when search starts,
 * and those that arrive or unlock later (accounts load after start-up, so a
 * search in the first moments would otherwise leave them out for the whole
 * run). An account removed and added again is backfilled again, since its
 * removal purged its index rows. Returns the unsubscribe.
 */
function followAccounts(backfill: Backfill): () => void {
  const followed = new Set<string>();
  const catchUp = () => {
    const present = new Set(useInboxStore.getState().accounts.map((entry) => entry.account.id));
    for (const id of followed) if (!present.has(id)) followed.delete(id);
    const fresh = searchEntries().filter((e) => e.kind === "ready" && !followed.has(e.account.id));
    if (fresh.length === 0) return;
    for (const entry of fresh) followed.add(entry.account.id);
    backfill(fresh).catch((error: unknown) =>
      console.warn("[bootstrap] search.enqueueInitialBackfill failed (non-fatal):", error),
    );
  };
  catchUp();
  return useInboxStore.subscribe((state, previous) => {
    if (state.accounts !== previous.accounts) catchUp();
  });
}

/** Registers the search start; the returned stop ends its following of the account list. */
export function registerLazySearch(
  db: Database,
  openSearchDatabase?: () => Promise<DatabaseDriver>,
): () => void {
  let unfollow: (() => void) | null = null;
  let stopped = false;
  registerLazySearchStarter(async () => {
    const search = await initSearchSubsystem({
      db,
      openSearchDatabase: openSearchDatabase ?? (() => openWindowsSearchDatabase()),
      // The search index's own backfill pages run in the background scheduler.
      scheduler: hasBackfillScheduler() ? getBackfillScheduler() : null,
      // The thread index's first pass reads every stored message, some 100 KB
      // a page over the bridge: while the user works, the next page waits.
      betweenThreadPages: () =>
        waitBetweenBatches(
          0,
          () => !userWorking(),
          () => stopped,
          systemClock,
        ),
    });
    if (stopped) return;
    unfollow?.();
    unfollow = followAccounts((entries) => search.enqueueInitialBackfill(entries));
  });
  return () => {
    stopped = true;
    unfollow?.();
    unfollow = null;
  };
}
