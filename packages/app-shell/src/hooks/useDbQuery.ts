import { keepPreviousData as keepPrevious, useQuery, type UseQueryResult } from "@tanstack/react-query";

import type { DatabaseEventKind } from "@corvanta/database/events/databaseEvent";

/** A read's key: its kind first, then narrower scope parts (account id, folder id, flags). */
export type DbQueryKey = readonly [DatabaseEventKind, ...(string | number | boolean | null)[]];

export interface DbQueryOptions {
  enabled?: boolean;
  /** Keep showing the previous key's data while the new key loads. */
  keepPreviousData?: boolean;
  /**
   * False for a read that keeps the objects of unchanged rows itself: the
   * cache then takes its result as it is instead of comparing it with the
   * last one deeply, which for a long list of fresh objects costs a long task.
   */
  structuralSharing?: boolean;
}

/** A screen's database read, refreshed by the change events of its kind. */
export function useDbQuery<T>(
  queryKey: DbQueryKey,
  queryFn: () => Promise<T>,
  options: DbQueryOptions = {},
): UseQueryResult<T> {
  return useQuery({
    queryKey: ["db", ...queryKey],
    queryFn,
    enabled: options.enabled ?? true,
    ...(options.keepPreviousData ? { placeholderData: keepPrevious } : {}),
    ...(options.structuralSharing === false ? { structuralSharing: false } : {}),
  });
}

/**
 * The state of a read its callers show: whether it is loading its first
 * result or has one, and its error. A component renders again for the fields
 * of a read it reads, so a caller given every field (a spread reads them all)
 * would render at the start and at the end of every refetch, twice for each
 * write of the read's kind.
 */
export function readState<T>(query: UseQueryResult<T>): {
  isLoading: boolean;
  isSuccess: boolean;
  error: Error | null;
} {
  return { isLoading: query.isLoading, isSuccess: query.isSuccess, error: query.error };
}
