/**
 * An FTS5 expression before it is written out. The builders flatten chains
 * of one operator ("a AND b AND c", "a NOT (b OR c)"): FTS5's parser has a
 * fixed stack, so nesting must follow the query's structure, not its length.
 */
export type FtsExpr =
  | { op: "term"; text: string }
  | { op: "and" | "or"; items: FtsExpr[] }
  | { op: "not"; left: FtsExpr; right: FtsExpr };

export function ftsTerm(text: string): FtsExpr {
  return { op: "term", text };
}

export function ftsJoin(op: "and" | "or", a: FtsExpr, b: FtsExpr): FtsExpr {
  const items = (e: FtsExpr) => (e.op === op ? e.items : [e]);
  return { op, items: [...items(a), ...items(b)] };
}

/** a NOT b; (l NOT r) NOT b becomes l NOT (r OR b). */
export function ftsExcept(a: FtsExpr, b: FtsExpr): FtsExpr {
  return a.op === "not"
    ? { op: "not", left: a.left, right: ftsJoin("or", a.right, b) }
    : { op: "not", left: a, right: b };
}

export function renderFts(expr: FtsExpr): string {
  switch (expr.op) {
    case "term":
      return expr.text;
    case "and":
    case "or":
      return `(${expr.items.map(renderFts).join(expr.op === "and" ? " AND " : " OR ")})`;
    case "not":
      return `(${renderFts(expr.left)} NOT ${renderFts(expr.right)})`;
  }
}
