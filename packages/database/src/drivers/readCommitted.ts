import type { DatabaseDriver, SqlRow, SqlValue } from "./types";

/**
 * The driver's read of the last commit where it has one, else its plain
 * query: for reads a user waits on that a long write (an index's batch, a
 * clean-up) need not hold up.
 */
export function readCommitted<T = SqlRow>(
  driver: Pick<DatabaseDriver, "query" | "queryCommitted">,
  sql: string,
  params?: readonly SqlValue[],
): Promise<T[]> {
  return driver.queryCommitted ? driver.queryCommitted<T>(sql, params) : driver.query<T>(sql, params);
}
