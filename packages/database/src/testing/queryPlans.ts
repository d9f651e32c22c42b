import type { DatabaseDriver, SqlValue } from "../drivers/types";

export interface RecordedQuery {
  sql: string;
  params: readonly SqlValue[];
  /** The length of the answer's JSON text, once it came: about what crossed the bridge. */
  answerChars?: number;
}

/** A driver that answers as the given one and keeps the queries sent to it outside a transaction, so a test can plan them. */
export function recordingQueries(driver: DatabaseDriver): {
  driver: DatabaseDriver;
  queries: RecordedQuery[];
} {
  const queries: RecordedQuery[] = [];
  const recording: DatabaseDriver = {
    exec: (sql, params) => driver.exec(sql, params),
    query: async <T>(sql: string, params: readonly SqlValue[] = []) => {
      const recorded: RecordedQuery = { sql, params };
      queries.push(recorded);
      const rows = await driver.query<T>(sql, params);
      recorded.answerChars = JSON.stringify(rows).length;
      return rows;
    },
    transaction: (body) => driver.transaction(body),
    close: () => driver.close(),
    openNamed: (name, options) => driver.openNamed(name, options),
  };
  return { driver: recording, queries };
}

/** The detail lines of SQLite's plan for a recorded statement; fails when nothing was recorded. */
export async function queryPlan(driver: DatabaseDriver, query: RecordedQuery | undefined): Promise<string[]> {
  if (!query) throw new Error("no query was recorded");
  const steps = await driver.query<{ detail: string }>(`EXPLAIN QUERY PLAN ${query.sql}`, query.params);
  return steps.map((s) => s.detail);
}
