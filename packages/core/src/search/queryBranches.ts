import type { QueryNode } from "./queryTypes";

/** Alternatives a query may expand to; a query needing more is refused with a message. */
export const MAX_QUERY_BRANCHES = 16;

const FILTER_KINDS: ReadonlySet<QueryNode["kind"]> = new Set(["date", "flag", "has", "in", "account"]);

function holdsFilter(node: QueryNode): boolean {
  if (FILTER_KINDS.has(node.kind)) return true;
  if (node.kind === "and" || node.kind === "or") return holdsFilter(node.left) || holdsFilter(node.right);
  return node.kind === "negate" && holdsFilter(node.child);
}

/** The tree with every negation moved down onto an atom (De Morgan), double negations gone. */
function pushNegations(node: QueryNode, negated: boolean): QueryNode {
  switch (node.kind) {
    case "negate":
      return pushNegations(node.child, !negated);
    case "and":
    case "or": {
      const kind = negated ? (node.kind === "and" ? "or" : "and") : node.kind;
      return { kind, left: pushNegations(node.left, negated), right: pushNegations(node.right, negated) };
    }
    default:
      return negated ? { kind: "negate", child: node } : node;
  }
}

/**
 * The alternatives whose union is the query, where filters are OR-ed (an OR
 * of text alone stays inside one alternative, as one match expression).
 * Negations sit on atoms; null when there would be more than the cap.
 */
export function queryBranches(tree: QueryNode): QueryNode[] | null {
  const expand = (node: QueryNode): QueryNode[] | null => {
    if (node.kind === "or" && holdsFilter(node)) {
      const left = expand(node.left);
      const right = expand(node.right);
      if (!left || !right || left.length + right.length > MAX_QUERY_BRANCHES) return null;
      return [...left, ...right];
    }
    if (node.kind === "and") {
      const left = expand(node.left);
      const right = expand(node.right);
      if (!left || !right || left.length * right.length > MAX_QUERY_BRANCHES) return null;
      return left.flatMap((l) => right.map((r): QueryNode => ({ kind: "and", left: l, right: r })));
    }
    return [node];
  };
  return expand(pushNegations(tree, false));
}
