import { QueryClient } from "@tanstack/react-query";

/**
 * Database reads go stale only when a change event invalidates them, so
 * nothing refetches on a timer, on focus or on reconnect.
 */
export function createDatabaseQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: {
        staleTime: Infinity,
        refetchOnMount: true,
        refetchOnWindowFocus: false,
        refetchOnReconnect: false,
        retry: false,
        gcTime: 5 * 60 * 1000,
        structuralSharing: true,
      },
    },
  });
}

let client: QueryClient | undefined;

/** The page's one query cache. */
export function getQueryClient(): QueryClient {
  client ??= createDatabaseQueryClient();
  return client;
}
