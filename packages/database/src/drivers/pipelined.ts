import type { SqlExecutor, SqlValue } from "./types";

/** One statement with its parameters. */
export type Statement = readonly [sql: string, params: readonly SqlValue[]];

/**
 * Sends every statement at once rather than one round trip after another: a
 * driver hands a path's statements to the host in call order, and the host
 * runs them in that order. Resolves once all have run; rejects with the first
 * failure while the rest still run, so it belongs inside a transaction, which
 * that failure then rolls back.
 */
export async function execPipelined(tx: SqlExecutor, statements: readonly Statement[]): Promise<void> {
  await Promise.all(statements.map(([sql, params]) => tx.exec(sql, params)));
}

/** The rows of every query, sent at once the same way; in statement order. */
export function queryPipelined<T>(db: SqlExecutor, statements: readonly Statement[]): Promise<T[][]> {
  return Promise.all(statements.map(([sql, params]) => db.query<T>(sql, params)));
}
