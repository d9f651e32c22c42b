import { isCalendarOnlyForRouting } from "@corvanta/app-shell/startup/accountRouting";
import { useInboxStore } from "@corvanta/app-shell/stores/inboxStore";
import { getBackfillScheduler, hasBackfillScheduler } from "@corvanta/app-shell/sync/backfillScheduler";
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

export function registerLazySearch(db: Database, openSearchDatabase?: () => Promise<DatabaseDriver>): void {
  registerLazySearchStarter(async () => {
    const search = await initSearchSubsystem({
      db,
      openSearchDatabase: openSearchDatabase ?? (() => openWindowsSearchDatabase()),
      // The search index's own backfill pages run in the background scheduler.
      scheduler: hasBackfillScheduler() ? getBackfillScheduler() : null,
    });
    await search
      .enqueueInitialBackfill(searchEntries())
      .catch((error: unknown) =>
        console.warn("[bootstrap] search.enqueueInitialBackfill failed (non-fatal):", error),
      );
  });
}
