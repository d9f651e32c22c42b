import { holdsCjk } from "./cjkBigrams";
import { tokenizeQuery, type QueryToken } from "./queryTokenizer";
import type { DateField, QueryNode, TextField } from "./queryTypes";

const TEXT_FIELDS: ReadonlySet<string> = new Set(["from", "to", "cc", "bcc", "subject", "filename"]);
const DATE_FIELDS: ReadonlySet<string> = new Set(["before", "after", "older", "newer"]);
const FLAGS: ReadonlySet<string> = new Set(["unread", "read", "starred"]);
/**
 * Groups nest at most this deep; deeper parentheses are read as absent. The
 * full-text engine's parser has a fixed stack, and each group level may add
 * an OR, an AND and a NOT level to the expression.
 */
export const MAX_GROUP_DEPTH = 8;

function join(kind: "and" | "or", left: QueryNode | null, right: QueryNode | null): QueryNode | null {
  if (!left) return right;
  if (!right) return left;
  return { kind, left, right };
}

/** The node of an operator and its value. */
function operatorNode(name: string, value: string): QueryNode {
  if (TEXT_FIELDS.has(name)) return { kind: "field", field: name as TextField, value };
  if (DATE_FIELDS.has(name)) return { kind: "date", field: name as DateField, value };
  switch (name) {
    case "is":
      return FLAGS.has(value)
        ? { kind: "flag", flag: value as "unread" | "read" | "starred" }
        : { kind: "bare", value: `is:${value}` };
    case "has":
      return value === "attachment" ? { kind: "has", value } : { kind: "bare", value: `has:${value}` };
    case "in":
    case "label":
      return { kind: "in", mailboxName: value };
    default:
      return { kind: "account", value };
  }
}

/** Recursive descent; precedence from loosest: OR, AND (also plain juxtaposition), negation. */
class Parser {
  private pos = 0;
  private depth = 0;

  constructor(private readonly tokens: readonly QueryToken[]) {}

  /** The whole input: a stray ")" or keyword is skipped, so no word after it is lost. */
  parseAll(): QueryNode | null {
    let tree: QueryNode | null = null;
    while (this.pos < this.tokens.length) {
      const start = this.pos;
      tree = join("and", tree, this.parseOr());
      if (this.pos === start || this.peek()?.type === "close") this.pos++;
    }
    return tree;
  }

  private peek(): QueryToken | undefined {
    return this.tokens[this.pos];
  }

  private parseOr(): QueryNode | null {
    let left = this.parseAnd();
    while (this.peek()?.type === "or") {
      this.pos++;
      left = join("or", left, this.parseAnd());
    }
    return left;
  }

  private parseAnd(): QueryNode | null {
    let left = this.parseNegation();
    for (;;) {
      const next = this.peek();
      if (!next || next.type === "or" || next.type === "close") return left;
      const start = this.pos;
      if (next.type === "and") this.pos++;
      const right = this.parseNegation();
      if (this.pos === start) return left;
      left = join("and", left, right);
    }
  }

  private parseNegation(): QueryNode | null {
    const next = this.peek();
    if (next?.type !== "negate" && next?.type !== "not") return this.parseAtom();
    this.pos++;
    const child = this.parseAtom();
    return child ? { kind: "negate", child } : null;
  }

  private parseAtom(): QueryNode | null {
    const token = this.peek();
    switch (token?.type) {
      case "open": {
        this.pos++;
        if (this.depth === MAX_GROUP_DEPTH) {
          while (this.peek()?.type === "open") this.pos++;
          return this.parseAtom();
        }
        this.depth++;
        const inner = this.parseOr();
        this.depth--;
        if (this.peek()?.type === "close") this.pos++;
        return inner;
      }
      case "phrase":
        this.pos++;
        return { kind: "phrase", value: token.value };
      case "word":
        this.pos++;
        return { kind: "bare", value: token.value };
      case "operator": {
        this.pos++;
        const value = this.peek();
        if (value?.type !== "phrase" && value?.type !== "word") return operatorNode(token.name, "");
        this.pos++;
        return operatorNode(token.name, value.value);
      }
      default:
        return null;
    }
  }
}

/** The syntax tree of a query; null for empty or blank input. */
export function parseQuery(input: string): QueryNode | null {
  return new Parser(tokenizeQuery(input)).parseAll();
}

function holds(node: QueryNode | null, test: (node: QueryNode) => boolean): boolean {
  if (!node) return false;
  if (test(node)) return true;
  if (node.kind === "and" || node.kind === "or") return holds(node.left, test) || holds(node.right, test);
  if (node.kind === "negate") return holds(node.child, test);
  return false;
}

const STRUCTURED_KINDS: ReadonlySet<QueryNode["kind"]> = new Set([
  "field",
  "date",
  "flag",
  "has",
  "in",
  "account",
]);

/** The query names an operator somewhere, also under a negation. */
export function queryHasStructuredOperators(input: string): boolean {
  return holds(parseQuery(input), (node) => STRUCTURED_KINDS.has(node.kind));
}

/**
 * The query needs the message index's query language: an operator, a
 * negation, an OR or a quoted phrase. The thread index matches every term
 * as a required prefix, so it can serve only plain words, and none written
 * in a script without spaces (only the message index has their bigrams).
 */
export function queryNeedsEnvelopeSearch(input: string): boolean {
  return holds(
    parseQuery(input),
    (node) =>
      STRUCTURED_KINDS.has(node.kind) ||
      node.kind === "negate" ||
      node.kind === "or" ||
      node.kind === "phrase" ||
      (node.kind === "bare" && holdsCjk(node.value)),
  );
}
