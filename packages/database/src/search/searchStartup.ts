import {
  initSearchSubsystem,
  type SearchBootstrapDeps,
  type SearchBootstrapEntry,
} from "./initSearchSubsystem";
import { ensureSearchSubsystem, registerLazySearchStarter } from "./lazySearchStarter";

/** The start-up starts search at the latest this long after launch. */
export const SEARCH_START_DELAY_MS = 30_000;

export interface SearchStartupOptions {
  deps: SearchBootstrapDeps;
  /** The accounts to backfill, read when search starts: "locked" ones wait for a later start. */
  backfillEntries: () => readonly SearchBootstrapEntry[];
}

/**
 * Arranges for search to start on the first query or after 30 s, whichever
 * comes first. A start whose search file cannot be opened fails, so the next
 * trigger tries again. Returns the cancel of the timer.
 */
export function registerSearchStartup(options: SearchStartupOptions): () => void {
  const logger = options.deps.logger ?? console;
  registerLazySearchStarter(async () => {
    const state = await initSearchSubsystem(options.deps);
    if (!state.searchRepo) throw new Error("search index unavailable");
    try {
      await state.enqueueInitialBackfill(options.backfillEntries());
    } catch (error) {
      logger.warn("[bootstrap] search.enqueueInitialBackfill failed (non-fatal):", error);
    }
  });
  const timer = setTimeout(() => void ensureSearchSubsystem(), SEARCH_START_DELAY_MS);
  return () => clearTimeout(timer);
}
