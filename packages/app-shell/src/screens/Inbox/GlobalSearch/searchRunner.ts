import { createLogger } from "@corvanta/core/observability/logger";
import { ensureSearchSubsystem } from "@corvanta/database/search/lazySearchStarter";
import {
  chooseSearchEngine,
  search,
  searchThreads,
  type SearchInput,
  type SearchOutput,
  type SearchResultRow,
} from "@corvanta/database/search/searchEngine";
import type { ThreadSearchHit, ThreadSearchOptions } from "@corvanta/database/search/threadSearchRows";

import type { SearchScope, SearchState } from "../../../stores/searchStore";
import { hydrateThreadSearchHits } from "./hydrateThreadSearchHits";

/** The pause after the last keystroke before a query runs. */
export const DEBOUNCE_MS = 80;

const log = createLogger("corvanta.search");

/** The performance entry each settled query leaves. */
export const SEARCH_MEASURE = "corvanta.search.query";

/** The two indexes and their start-up, as the search box reaches them. */
export interface SearchEngines {
  ensureStarted(): Promise<void>;
  /** Which index serves the query; null while neither is registered. */
  choose(query: string): "threads" | "envelopes" | null;
  searchThreads(query: string, options: ThreadSearchOptions): Promise<ThreadSearchHit[]>;
  hydrate(hits: readonly ThreadSearchHit[]): Promise<SearchResultRow[]>;
  searchEnvelopes(input: SearchInput): Promise<SearchOutput>;
}

export const registeredSearchEngines: SearchEngines = {
  ensureStarted: ensureSearchSubsystem,
  choose: chooseSearchEngine,
  searchThreads,
  hydrate: (hits) => hydrateThreadSearchHits(hits),
  searchEnvelopes: (input) => search(input),
};

type SearchStoreAccess = () => Pick<
  SearchState,
  "queryId" | "setResults" | "setIsSearching" | "clearSearch" | "pushHistory" | "nextQueryId"
>;

async function resultsFor(engines: SearchEngines, query: string, scope: SearchScope) {
  if (engines.choose(query) === "threads") {
    const hits = await engines.searchThreads(query, scope === "all" ? {} : { accountIds: [scope.accountId] });
    return { results: await engines.hydrate(hits), matchExpr: null };
  }
  const output = await engines.searchEnvelopes({ query, scope });
  return { results: output.results, matchExpr: output.matchExpr };
}

/**
 * Turns each change of query or scope into at most one search: a new change
 * within the debounce cancels the pending one, and an answer that arrives
 * after a newer query started is dropped by its query id.
 */
export function createSearchRunner(
  store: SearchStoreAccess,
  engines: SearchEngines = registeredSearchEngines,
) {
  let timer: ReturnType<typeof setTimeout> | null = null;

  const cancel = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };

  async function execute(query: string, scope: SearchScope, id: number): Promise<void> {
    const firedAt = performance.now();
    try {
      await engines.ensureStarted();
      if (store().queryId !== id) return;
      if (engines.choose(query) === null) {
        store().setIsSearching(false);
        return;
      }
      const { results, matchExpr } = await resultsFor(engines, query, scope);
      // The query's own time from the debounce firing, for the benchmarks to read beside the paint.
      performance.measure(SEARCH_MEASURE, { start: firedAt, detail: { query, results: results.length } });
      store().setResults(results, matchExpr, id);
      if (store().queryId === id) store().pushHistory(query);
    } catch (error) {
      log.warn("search failed", error instanceof Error ? error.message : String(error));
      store().setResults([], null, id);
    }
  }

  function run(query: string, scope: SearchScope): void {
    cancel();
    if (!query.trim()) {
      store().clearSearch();
      return;
    }
    store().setIsSearching(true);
    const id = store().nextQueryId();
    timer = setTimeout(() => {
      timer = null;
      void execute(query, scope, id);
    }, DEBOUNCE_MS);
  }

  return { run, cancel };
}
