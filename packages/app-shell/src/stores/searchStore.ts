import type { SearchResultRow } from "@corvanta/database/search/searchEngine";
import type { SearchScope } from "@corvanta/database/search/searchRows";
import type { EmailSnippet } from "@corvanta/database/search/searchRows";
import { create } from "zustand";

export type { SearchResultRow, SearchScope };

/** Recent queries kept for the empty search box, newest first. */
export const MAX_HISTORY = 50;

export interface SearchState {
  query: string;
  scope: SearchScope;
  /** Rows of the current query; null until one has settled. */
  results: SearchResultRow[] | null;
  isSearching: boolean;
  matchExpr: string | null;
  snippets: Readonly<Record<string, EmailSnippet>>;
  queryId: number;
  history: string[];

  setQuery(query: string): void;
  setScope(scope: SearchScope): void;
  /** Ignored unless `queryId` is still the current query's: a late answer never overwrites a newer one. */
  setResults(results: SearchResultRow[], matchExpr: string | null, queryId: number): void;
  setSnippets(snippets: readonly EmailSnippet[]): void;
  setIsSearching(searching: boolean): void;
  clearSearch(): void;
  pushHistory(query: string): void;
  nextQueryId(): number;
}

const CLEARED = {
  query: "",
  results: null,
  isSearching: false,
  matchExpr: null,
  snippets: {},
  queryId: 0,
} as const;

export const useSearchStore = create<SearchState>()((set, get) => ({
  ...CLEARED,
  scope: "all",
  history: [],

  setQuery: (query) => set({ query }),
  setScope: (scope) => set({ scope }),
  setResults(results, matchExpr, queryId) {
    if (queryId !== get().queryId) return;
    set({ results, matchExpr, isSearching: false });
  },
  setSnippets(snippets) {
    const merged = { ...get().snippets };
    for (const snippet of snippets) merged[snippet.emailId] = snippet;
    set({ snippets: merged });
  },
  setIsSearching: (isSearching) => set({ isSearching }),
  clearSearch: () => set(CLEARED),
  pushHistory(query) {
    const entry = query.trim();
    if (!entry) return;
    const rest = get().history.filter((existing) => existing !== entry);
    set({ history: [entry, ...rest].slice(0, MAX_HISTORY) });
  },
  nextQueryId() {
    const queryId = get().queryId + 1;
    set({ queryId });
    return queryId;
  },
}));

/** A search is showing: a query typed or a result set kept. */
export const isSearchActive = (state: Pick<SearchState, "query" | "results">): boolean =>
  state.query.trim() !== "" || state.results !== null;

export const sameScope = (a: SearchScope, b: SearchScope): boolean =>
  a === "all" || b === "all" ? a === b : a.accountId === b.accountId;
