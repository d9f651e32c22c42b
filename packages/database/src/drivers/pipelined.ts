import { TaskBudget } from "@corvanta/core/utils/taskBudget";
import { settleLater } from "@corvanta/core/utils/settleLater";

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

/**
 * As `execPipelined`, for a long run of statements built as they are taken:
 * building and handing them over may span several tasks, so it never holds a
 * frame. Only for a caller that sends nothing else on `tx` until this
 * settles, since later statements of its own could otherwise go first.
 */
export async function execPipelinedInTurns(tx: SqlExecutor, statements: Iterable<Statement>): Promise<void> {
  const sent: Promise<void>[] = [];
  const budget = new TaskBudget();
  for (const [sql, params] of statements) {
    // A failure while the loop waits is the Promise.all's to report.
    sent.push(settleLater(tx.exec(sql, params)));
    if (budget.spent) await budget.renew();
  }
  await Promise.all(sent);
}

/** The rows of every query, sent at once the same way; in statement order. */
export function queryPipelined<T>(db: SqlExecutor, statements: readonly Statement[]): Promise<T[][]> {
  return Promise.all(statements.map(([sql, params]) => db.query<T>(sql, params)));
}
