import { ftsExcept, ftsJoin, ftsTerm, renderFts, type FtsExpr } from "./ftsExpression";
import { ftsPrefix, ftsString, hasLetterOrDigit } from "./ftsText";
import { parseQueryDate } from "./queryDates";
import type { CompiledQuery, QueryNode, TextField, WhereSpec } from "./queryTypes";

/** The message index's columns each text operator searches. */
const FIELD_COLUMNS: Readonly<Record<TextField, string>> = {
  from: "{from_name from_email}",
  to: "to_addresses",
  cc: "to_addresses",
  bcc: "to_addresses",
  subject: "subject",
  filename: "attachment_names",
};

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

class Compiler {
  readonly where: WhereSpec = {};
  /** A bare word or phrase was kept: results have a relevance to rank by. */
  hasFreeText = false;

  constructor(private readonly now: number) {}

  /** Filters accumulate in `where`; under a negation each is inverted. */
  compile(node: QueryNode, negated: boolean): TextPart {
    const where = this.where;
    switch (node.kind) {
      case "bare":
      case "phrase": {
        if (!hasLetterOrDigit(node.value)) return null;
        this.hasFreeText = true;
        return included(node.kind === "bare" ? ftsPrefix(node.value) : ftsString(node.value));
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
        const instant = parseQueryDate(node.value, this.now);
        if (instant === null) return null;
        // "before X" excludes exactly what "after X" keeps.
        const before = (node.field === "before" || node.field === "older") !== negated;
        if (before) where.beforeReceivedAt = instant;
        else where.afterReceivedAt = instant;
        return null;
      }
      case "flag":
        if (node.flag === "starred") where.isStarred = !negated;
        else where.isUnread = (node.flag === "unread") !== negated;
        return null;
      case "has":
        where.hasAttachment = !negated;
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

/** The FTS5 match expression and column filters of a parsed query. */
export function compileQuery(tree: QueryNode | null): CompiledQuery {
  if (!tree) return { matchExpr: null, where: {}, pureStructured: true };
  const compiler = new Compiler(Date.now());
  const part = compiler.compile(tree, false);
  const where = compiler.where;
  if (part?.kind === "exclude") where.excludedMatchExpr = renderFts(part.expr);
  return {
    matchExpr: part?.kind === "include" ? renderFts(part.expr) : null,
    where,
    pureStructured: !compiler.hasFreeText,
  };
}

/** The query filters by something: without a filter or a match, a search would list the whole store. */
export function hasFilters(where: WhereSpec): boolean {
  return Object.values(where).some((value) => value !== undefined);
}
