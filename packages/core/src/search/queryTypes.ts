/** Operators whose value names a text column of the message index. */
export type TextField = "from" | "to" | "cc" | "bcc" | "subject" | "filename";
export type DateField = "before" | "after" | "older" | "newer";
export type QueryFlag = "unread" | "read" | "starred";

/** The syntax tree of one search query. */
export type QueryNode =
  | { kind: "bare"; value: string }
  | { kind: "phrase"; value: string }
  | { kind: "and" | "or"; left: QueryNode; right: QueryNode }
  | { kind: "negate"; child: QueryNode }
  | { kind: "field"; field: TextField; value: string }
  | { kind: "date"; field: DateField; value: string }
  | { kind: "flag"; flag: QueryFlag }
  | { kind: "has"; value: "attachment" }
  | { kind: "in"; mailboxName: string }
  | { kind: "account"; value: string };

/** Column filters a query adds beside its text match; all of them must hold. */
export interface WhereSpec {
  isUnread?: boolean;
  isStarred?: boolean;
  hasAttachment?: boolean;
  /** Epoch ms; received strictly before. */
  beforeReceivedAt?: number;
  /** Epoch ms; received at or after. */
  afterReceivedAt?: number;
  /** The message is in a folder of any of these roles. */
  mailboxRoles?: string[];
  accountIds?: string[];
  /** The message is in no folder of these roles ("-in:trash"). */
  excludedMailboxRoles?: string[];
  excludedAccountIds?: string[];
  /**
   * Messages whose document matches this expression are left out: the form a
   * negated text term takes when nothing positive stands beside it, since the
   * full-text engine accepts NOT only between two operands.
   */
  excludedMatchExpr?: string;
}

/** One alternative of a query whose filters are OR-ed: a match and filters that all hold. */
export interface CompiledBranch {
  matchExpr: string | null;
  where: WhereSpec;
}

export interface CompiledQuery {
  /** With `union`, the OR of the branches' expressions, for highlighting. */
  matchExpr: string | null;
  where: WhereSpec;
  /** No bare word or phrase anywhere in the tree: every hit satisfies the query equally. */
  pureStructured: boolean;
  /**
   * Filters OR-ed with the rest of the query ("from:joe OR is:starred"): one
   * statement's WHERE cannot say it, so the results are the union of these
   * branches, newest first. `where` is then empty.
   */
  union?: CompiledBranch[];
  /** The query contradicts itself ("is:unread -is:unread"): nothing matches. */
  matchesNothing?: true;
  /** An operator value that cannot be read, to show instead of results. */
  error?: string;
}

/** Operator names, matched without regard to case. */
export const KNOWN_FIELDS: ReadonlySet<string> = new Set([
  "from",
  "to",
  "cc",
  "bcc",
  "subject",
  "has",
  "is",
  "in",
  "label",
  "account",
  "filename",
  "before",
  "after",
  "older",
  "newer",
]);
