import { useEffect, useMemo } from "react";

import { useSearchStore } from "../../../stores/searchStore";
import { createSearchRunner, registeredSearchEngines, type SearchEngines } from "./searchRunner";

/** Runs the search for the store's query and scope; mounted once, by the search box. */
export function useSearchQuery(engines: SearchEngines = registeredSearchEngines): void {
  const query = useSearchStore((state) => state.query);
  const scope = useSearchStore((state) => state.scope);
  const runner = useMemo(() => createSearchRunner(useSearchStore.getState, engines), [engines]);
  const scopeKey = scope === "all" ? "all" : scope.accountId;
  useEffect(() => {
    runner.run(query, useSearchStore.getState().scope);
    return runner.cancel;
  }, [runner, query, scopeKey]);
}
