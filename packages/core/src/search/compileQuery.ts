import { cjkBigramPhrase } from "./cjkBigrams";
import { ftsExcept, ftsJoin, ftsTerm, renderFts, type FtsExpr } from "./ftsExpression";
import { ftsPrefix, ftsString, hasLetterOrDigit } from "./ftsText";
import { MAX_QUERY_BRANCHES, queryBranches } from "./queryBranches";
import { parseQueryDate } from "./queryDates";
import type { CompiledBranch, CompiledQuery, QueryNode, TextField, WhereSpec } from "./queryTypes";

/** The message index's columns each text operator searches. */
const FIELD_COLUMNS: Readonly<Record<TextField, string>> = {
  from: "{from_name from_email}",
  to: "to_addresses",
  cc: "to_addresses",
  bcc: "to_addresses",
  subject: "subject",
  filename: "attachment_names",
};

/** The index's column of two-character sequences of text written without spaces. */
const CJK_COLUMN = "cjk_bigrams";

/**
 * A text part: the documents it matches, or (under a negation) the documents
 * it leaves out. FTS5 has NOT only as "a NOT b", so a part that only excludes
 * is carried up until a positive part can take it, and is otherwise a filter.
 */
type TextPart = { kind: "include" | "exclude"; expr: FtsExpr } | null;

function combine(op: "and" | "or", a: TextPart, b: TextPart): TextPart {
  if (!a) return b;
  if (!b) return a;
  if (a.kind === b.kind) {
    // not A and not B = not (A or B); not A or not B = not (A and B).
    const joined = a.kind === "include" ? op : op === "and" ? "or" : "and";
    return { kind: a.kind, expr: ftsJoin(joined, a.expr, b.expr) };
  }
  const positive = a.kind === "include" ? a.expr : b.expr;
  const negative = a.kind === "exclude" ? a.expr : b.expr;
  // P and not N = P NOT N; P or not N = not (N NOT P).
  return op === "and"
    ? { kind: "include", expr: ftsExcept(positive, negative) }
    : { kind: "exclude", expr: ftsExcept(negative, positive) };
}

function negate(part: TextPart): TextPart {
  return part && { kind: part.kind === "include" ? "exclude" : "include", expr: part.expr };
}

function included(text: string): TextPart {
  return { kind: "include", expr: ftsTerm(text) };
}

function addTo(list: string[] | undefined, value: string): string[] {
  return list ? [...list, value] : [value];
}

type FlagFilter = "isUnread" | "isStarred" | "hasAttachment";

class Compiler {
  readonly where: WhereSpec = {};
  /** A bare word or phrase was kept: results have a relevance to rank by. */
  hasFreeText = false;
  /** Two filters that cannot both hold ("is:read is:unread"). */
  contradiction = false;
  /** The first operator value that could not be read. */
  error: string | null = null;

  constructor(private readonly now: number) {}

  private setFlag(name: FlagFilter, value: boolean) {
    const before = this.where[name];
    if (before !== undefined && before !== value) this.contradiction = true;
    this.where[name] = value;
  }

  /** Filters that exclude what others require: nothing can match. */
  finish(): void {
    const { where } = this;
    const overlaps = (a?: string[], b?: string[]) => (a ?? []).some((x) => (b ?? []).includes(x));
    if (
      overlaps(where.mailboxRoles, where.excludedMailboxRoles) ||
      overlaps(where.accountIds, where.excludedAccountIds) ||
      (where.beforeReceivedAt !== undefined &&
        where.afterReceivedAt !== undefined &&
        where.beforeReceivedAt <= where.afterReceivedAt)
    ) {
      this.contradiction = true;
    }
  }

  /** Filters accumulate in `where`; under a negation each is inverted. */
  compile(node: QueryNode, negated: boolean): TextPart {
    const where = this.where;
    switch (node.kind) {
      case "bare":
      case "phrase": {
        if (!hasLetterOrDigit(node.value)) return null;
        this.hasFreeText = true;
        const term = ftsTerm(node.kind === "bare" ? ftsPrefix(node.value) : ftsString(node.value));
        // A word inside a run of a script without spaces is found by its bigrams.
        const bigrams = cjkBigramPhrase(node.value.trim());
        return {
          kind: "include",
          expr: bigrams === null ? term : ftsJoin("or", term, ftsTerm(`${CJK_COLUMN}:${ftsString(bigrams)}`)),
        };
      }
      case "field":
        return hasLetterOrDigit(node.value)
          ? included(`${FIELD_COLUMNS[node.field]}:${ftsPrefix(node.value)}`)
          : null;
      case "and":
      case "or":
        return combine(node.kind, this.compile(node.left, negated), this.compile(node.right, negated));
      case "negate":
        return negate(this.compile(node.child, !negated));
      case "date": {
        if (node.value === "") return null;
        const instant = parseQueryDate(node.value, this.now);
        if (instant === null) {
          this.error ??= `Cannot read the date "${node.value}" in ${node.field}:`;
          return null;
        }
        // "before X" excludes exactly what "after X" keeps.
        const before = (node.field === "before" || node.field === "older") !== negated;
        if (before) where.beforeReceivedAt = instant;
        else where.afterReceivedAt = instant;
        return null;
      }
      case "flag":
        if (node.flag === "starred") this.setFlag("isStarred", !negated);
        else this.setFlag("isUnread", (node.flag === "unread") !== negated);
        return null;
      case "has":
        this.setFlag("hasAttachment", !negated);
        return null;
      case "in":
        if (!hasLetterOrDigit(node.mailboxName)) return null;
        if (negated) where.excludedMailboxRoles = addTo(where.excludedMailboxRoles, node.mailboxName);
        else where.mailboxRoles = addTo(where.mailboxRoles, node.mailboxName);
        return null;
      case "account":
        if (!hasLetterOrDigit(node.value)) return null;
        if (negated) where.excludedAccountIds = addTo(where.excludedAccountIds, node.value);
        else where.accountIds = addTo(where.accountIds, node.value);
        return null;
    }
  }
}

interface BranchResult extends CompiledBranch {
  hasFreeText: boolean;
  contradiction: boolean;
  error: string | null;
}

function compileBranch(node: QueryNode, now: number): BranchResult {
  const compiler = new Compiler(now);
  const part = compiler.compile(node, false);
  compiler.finish();
  const where = compiler.where;
  if (part?.kind === "exclude") where.excludedMatchExpr = renderFts(part.expr);
  return {
    matchExpr: part?.kind === "include" ? renderFts(part.expr) : null,
    where,
    hasFreeText: compiler.hasFreeText,
    contradiction: compiler.contradiction,
    error: compiler.error,
  };
}

const NOTHING: CompiledQuery = { matchExpr: null, where: {}, pureStructured: true };

/**
 * The FTS5 match expression and column filters of a parsed query. Where
 * filters are OR-ed with other parts, the query compiles to a union of
 * branches; a branch that contradicts itself is left out.
 */
export function compileQuery(tree: QueryNode | null): CompiledQuery {
  if (!tree) return NOTHING;
  const now = Date.now();
  const alternatives = queryBranches(tree);
  if (!alternatives) {
    return { ...NOTHING, error: `This search combines more than ${MAX_QUERY_BRANCHES} alternatives` };
  }
  // One alternative: the tree as written, so its text keeps the shape the user gave it.
  const compiled =
    alternatives.length === 1 ? [compileBranch(tree, now)] : alternatives.map((b) => compileBranch(b, now));
  const error = compiled.find((b) => b.error !== null)?.error;
  const pureStructured = !compiled.some((b) => b.hasFreeText);
  if (error) return { ...NOTHING, pureStructured, error };
  // Branches that can match, each once ("is:unread OR is:unread").
  const seen = new Set<string>();
  const live = compiled.filter((b) => {
    if (b.contradiction || (b.matchExpr === null && !hasFilters(b.where))) return false;
    const key = JSON.stringify([b.matchExpr, b.where]);
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  });
  if (live.length === 0) {
    return compiled.some((b) => b.contradiction)
      ? { ...NOTHING, pureStructured, matchesNothing: true }
      : { ...NOTHING, pureStructured };
  }
  if (live.length === 1) {
    const [only] = live as [BranchResult];
    return { matchExpr: only.matchExpr, where: only.where, pureStructured };
  }
  const expressions = live.flatMap((b) => (b.matchExpr === null ? [] : [b.matchExpr]));
  return {
    matchExpr:
      expressions.length === 0
        ? null
        : expressions.length === 1
          ? (expressions[0] as string)
          : `(${expressions.join(" OR ")})`,
    where: {},
    pureStructured,
    union: live.map(({ matchExpr, where }) => ({ matchExpr, where })),
  };
}

/** The query filters by something: without a filter or a match, a search would list the whole store. */
export function hasFilters(where: WhereSpec): boolean {
  return Object.values(where).some((value) => value !== undefined);
}
