/** Column weights by position in message_fts: body, subject, sender name, sender address, recipients, attachment names. */
export const BM25_WEIGHTS: readonly number[] = [1.0, 2.0, 1.5, 1.5, 1.5, 2.0];

/**
 * The bm25 value of the matched document, named by the alias, given the
 * document's length in tokens (FTS5 looks it up itself when that is NULL).
 */
export function bm25Expression(documentLength: string, alias = "bm25_raw"): string {
  const weights = BM25_WEIGHTS.map((w) => w.toFixed(1)).join(", ");
  return `bm25_for_length(message_fts, ${documentLength}, ${weights}) AS ${alias}`;
}

/**
 * The blended rank over bm25_raw and the message_meta columns; greater is
 * better. Relevance (-bm25) / (1 - bm25) lies in [0, 1); it is written as
 * 1 - 1 / (1 - bm25), which names bm25_raw once, so a query planner that
 * inlines the score computes it once per hit. The age is floored at zero: a
 * message dated in the future would otherwise meet a pole in the recency
 * term at minus thirty days and outrank or drop below everything.
 */
export function rankExpression(): string {
  const relevance = "(1.0 - 1.0 / (1.0 - bm25_raw))";
  const ageDays = "MAX(0.0, (CAST(strftime('%s', 'now') AS INTEGER) - received_at / 1000.0) / 86400.0)";
  const recency = `(1.0 / (1.0 + ${ageDays} / 30.0))`;
  return `(0.55 * ${relevance} + 0.30 * ${recency} + 0.08 * is_unread + 0.05 * is_starred + 0.01 * COALESCE(notability, 0))`;
}

/** The blended rank as an ORDER BY term, best first. */
export function rankOrderBy(): string {
  return `${rankExpression()} DESC`;
}
