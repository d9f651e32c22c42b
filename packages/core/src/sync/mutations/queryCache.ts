/** The part of the page's query cache that optimistic changes patch. */
export type CacheKey = readonly unknown[];

export interface QueryCache {
  getQueryData(queryKey: CacheKey): unknown;
  setQueryData(queryKey: CacheKey, data: unknown): unknown;
  getQueriesData(filters: { queryKey: CacheKey }): [CacheKey, unknown][];
  invalidateQueries(filters: {
    queryKey: CacheKey;
    refetchType?: "active" | "inactive" | "all" | "none";
  }): Promise<void>;
}

/** The cross-account list views, keyed under this in place of an account id. */
export const CROSS_ACCOUNT = "__cross_account__";
