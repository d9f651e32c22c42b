import { useSearchStore } from "../../../stores/searchStore";

const replay = (query: string) => useSearchStore.getState().setQuery(query);

/** The recent queries, newest first, and a way to run one again. */
export function useSearchHistory(): { history: readonly string[]; replay(query: string): void } {
  const history = useSearchStore((state) => state.history);
  return { history, replay };
}
