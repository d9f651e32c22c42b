import type { CompiledQuery } from "../search/queryTypes";

/** The clock the compile cases are written for. */
export const QUERY_CASES_NOW = Date.UTC(2025, 5, 15, 12, 0, 0);
const DAY = 86_400_000;

export interface CompileCase {
  query: string;
  expected: CompiledQuery;
}

const text = (matchExpr: string, where: CompiledQuery["where"] = {}): CompiledQuery => ({
  matchExpr,
  where,
  pureStructured: false,
});
const fields = (matchExpr: string | null, where: CompiledQuery["where"] = {}): CompiledQuery => ({
  matchExpr,
  where,
  pureStructured: true,
});
const excluding = (excludedMatchExpr: string): CompiledQuery => ({
  matchExpr: null,
  where: { excludedMatchExpr },
  pureStructured: false,
});
const nothing: CompiledQuery = { matchExpr: null, where: {}, pureStructured: true };

/** Queries and what they compile to; every expression here must also be valid FTS5. */
export const COMPILE_CASES: readonly CompileCase[] = [
  { query: "invoice", expected: text('"invoice"*') },
  {
    query: "invoice from:joe is:unread",
    expected: text('("invoice"* AND {from_name from_email}:"joe"*)', { isUnread: true }),
  },
  { query: "from:joe", expected: fields('{from_name from_email}:"joe"*') },
  { query: "Subject:Hello", expected: fields('subject:"Hello"*') },
  { query: "is:Unread", expected: text('"is:Unread"*') },
  { query: "has:pdf", expected: text('"has:pdf"*') },
  { query: "meet at 10:30", expected: text('("meet"* AND "at"* AND "10"* AND "30"*)') },
  { query: '"exact phrase', expected: text('"exact phrase"') },
  { query: 'say "hi there" now', expected: text('("say"* AND "hi there" AND "now"*)') },
  { query: 'foo"bar', expected: text('("foo"* AND "bar")') },
  { query: "a OR b c", expected: text('("a"* OR ("b"* AND "c"*))') },
  { query: "a AND b", expected: text('("a"* AND "b"*)') },
  { query: ") a (b", expected: text('("a"* AND "b"*)') },
  { query: "joe@example.com", expected: text('"joe@example.com"*') },
  // Three or more characters of a script without spaces also match as their bigrams' phrase.
  {
    query: "ü-ber café 日本語",
    expected: text('("ü-ber"* AND "café"* AND ("日本語"* OR cjk_bigrams:"日本 本語"))'),
  },
  { query: '"東京都"', expected: text('("東京都" OR cjk_bigrams:"東京 京都")') },
  { query: "京都", expected: text('"京都"*') },
  { query: 'from:"Joe Bloggs"', expected: fields('{from_name from_email}:"Joe Bloggs"*') },
  {
    query: "to:ann cc:bob bcc:cy",
    expected: fields('(to_addresses:"ann"* AND to_addresses:"bob"* AND to_addresses:"cy"*)'),
  },
  { query: "filename:report.pdf", expected: fields('attachment_names:"report.pdf"*') },
  { query: "older:2w", expected: fields(null, { beforeReceivedAt: QUERY_CASES_NOW - 14 * DAY }) },
  { query: "newer:7D", expected: fields(null, { afterReceivedAt: QUERY_CASES_NOW - 7 * DAY }) },
  {
    query: "older:1m newer:1y",
    expected: fields(null, {
      beforeReceivedAt: QUERY_CASES_NOW - 30 * DAY,
      afterReceivedAt: QUERY_CASES_NOW - 365 * DAY,
    }),
  },
  // A value that names no date is an error to show, never a word or a silent nothing.
  { query: "after:tomorrow", expected: { ...nothing, error: 'Cannot read the date "tomorrow" in after:' } },
  { query: "before:5 after:12/25", expected: { ...nothing, error: 'Cannot read the date "5" in before:' } },
  {
    query: "before:2024-02-30",
    expected: { ...nothing, error: 'Cannot read the date "2024-02-30" in before:' },
  },
  { query: "before:", expected: nothing },
  // Calendar dates are midnight in the user's own zone, whatever the separator.
  {
    query: "before:2024-01-31 before:2023-05-01",
    expected: fields(null, { beforeReceivedAt: new Date(2023, 4, 1).getTime() }),
  },
  ...["2024-03-09", "2024/03/09", "2024.3.9"].map((date) => ({
    query: `after:${date}`,
    expected: fields(null, { afterReceivedAt: new Date(2024, 2, 9).getTime() }),
  })),
  { query: "before:2024-03", expected: fields(null, { beforeReceivedAt: new Date(2024, 2, 1).getTime() }) },
  // A value is read whole, colons included.
  {
    query: "before:2024-03-09T00:00:00+01:00 x",
    expected: text('"x"*', { beforeReceivedAt: Date.UTC(2024, 2, 8, 23) }),
  },
  {
    query: "after:2024-03-09T10:30",
    expected: fields(null, { afterReceivedAt: new Date(2024, 2, 9, 10, 30).getTime() }),
  },
  { query: "subject:re:plan", expected: fields('subject:"re:plan"*') },
  {
    query: 'after:"2024-01-31T08:30:00Z"',
    expected: fields(null, { afterReceivedAt: Date.UTC(2024, 0, 31, 8, 30) }),
  },
  { query: "is:unread", expected: fields(null, { isUnread: true }) },
  {
    query: "is:read is:starred has:attachment",
    expected: fields(null, { isUnread: false, isStarred: true, hasAttachment: true }),
  },
  { query: "in:inbox in:sent", expected: fields(null, { mailboxRoles: ["inbox", "sent"] }) },
  {
    query: "label:Work account:acc-1",
    expected: fields(null, { mailboxRoles: ["Work"], accountIds: ["acc-1"] }),
  },
  // Filters OR-ed with the rest: a union of branches, each a statement of its own.
  {
    query: "invoice OR is:unread",
    expected: {
      matchExpr: '"invoice"*',
      where: {},
      pureStructured: false,
      union: [
        { matchExpr: '"invoice"*', where: {} },
        { matchExpr: null, where: { isUnread: true } },
      ],
    },
  },
  {
    query: "from:joe OR is:starred",
    expected: {
      ...fields('{from_name from_email}:"joe"*'),
      union: [
        { matchExpr: '{from_name from_email}:"joe"*', where: {} },
        { matchExpr: null, where: { isStarred: true } },
      ],
    },
  },
  {
    query: "(is:unread OR has:attachment) in:inbox",
    expected: {
      ...nothing,
      union: [
        { matchExpr: null, where: { isUnread: true, mailboxRoles: ["inbox"] } },
        { matchExpr: null, where: { hasAttachment: true, mailboxRoles: ["inbox"] } },
      ],
    },
  },
  {
    query: "-(is:unread is:starred)",
    expected: {
      ...nothing,
      union: [
        { matchExpr: null, where: { isUnread: false } },
        { matchExpr: null, where: { isStarred: false } },
      ],
    },
  },
  {
    query: "-(is:unread OR has:attachment)",
    expected: fields(null, { isUnread: false, hasAttachment: false }),
  },
  { query: "is:unread OR is:unread", expected: fields(null, { isUnread: true }) },
  {
    query: "(is:unread OR is:starred) (has:attachment OR in:a) (in:b OR in:c) (in:d OR in:e) (in:f OR in:g)",
    expected: { ...nothing, error: "This search combines more than 16 alternatives" },
  },
  // A contradiction matches nothing; a contradictory branch of a union drops out.
  ...[
    "is:unread -is:unread",
    "is:read is:unread",
    "has:attachment -has:attachment",
    "in:inbox -in:inbox",
  ].map((query) => ({ query, expected: { ...nothing, matchesNothing: true as const } })),
  {
    query: "after:2024-06-01 before:2024-01-01",
    expected: { ...nothing, matchesNothing: true as const },
  },
  { query: "(is:unread -is:unread) OR is:starred", expected: fields(null, { isStarred: true }) },
  // Negation of text: NOT beside a positive operand, else a filter.
  { query: "-invoice", expected: excluding('"invoice"*') },
  { query: "report -draft", expected: text('("report"* NOT "draft"*)') },
  { query: "-draft report", expected: text('("report"* NOT "draft"*)') },
  { query: "report -draft -spam", expected: text('("report"* NOT ("draft"* OR "spam"*))') },
  { query: "-a -b", expected: excluding('("a"* OR "b"*)') },
  { query: "-a OR b", expected: excluding('("a"* NOT "b"*)') },
  { query: "-a OR -b", expected: excluding('("a"* AND "b"*)') },
  { query: 'NOT "quarterly report" budget', expected: text('("budget"* NOT "quarterly report")') },
  { query: "(a OR b) -c", expected: text('(("a"* OR "b"*) NOT "c"*)') },
  { query: "-(a b)", expected: excluding('("a"* AND "b"*)') },
  { query: "x -(a OR -b)", expected: text('("x"* AND ("b"* NOT "a"*))') },
  { query: "(-a)", expected: excluding('"a"*') },
  {
    query: "from:joe -subject:lunch",
    expected: fields('({from_name from_email}:"joe"* NOT subject:"lunch"*)'),
  },
  // Negation of operators inverts their filters.
  { query: "-is:unread", expected: fields(null, { isUnread: false }) },
  { query: "NOT is:read", expected: fields(null, { isUnread: true }) },
  {
    query: "-is:starred -has:attachment",
    expected: fields(null, { isStarred: false, hasAttachment: false }),
  },
  { query: "-in:trash -in:spam", expected: fields(null, { excludedMailboxRoles: ["trash", "spam"] }) },
  { query: "-account:acc-1", expected: fields(null, { excludedAccountIds: ["acc-1"] }) },
  {
    query: "-before:2024-01-31",
    expected: fields(null, { afterReceivedAt: new Date(2024, 0, 31).getTime() }),
  },
  { query: "-newer:7d", expected: fields(null, { beforeReceivedAt: QUERY_CASES_NOW - 7 * DAY }) },
  // Terms without a letter or digit are dropped.
  { query: "- - -", expected: nothing },
  { query: "---", expected: nothing },
  { query: 'say "" now ... !!', expected: text('("say"* AND "now"*)') },
  { query: "from: in:% account:__", expected: nothing },
  { query: "AND OR NOT ( )", expected: nothing },
  // Length and nesting stay within what the engine's parser can take.
  {
    query: Array.from({ length: 300 }, (_, i) => `w${i}`).join(" "),
    expected: text(`(${Array.from({ length: 256 }, (_, i) => `"w${i}"*`).join(" AND ")})`),
  },
  { query: `${"(".repeat(40)}a${")".repeat(40)} b`, expected: text('("a"* AND "b"*)') },
  {
    query: `x${" -a -b".repeat(50)}`,
    expected: text(`("x"* NOT (${Array(50).fill('"a"* OR "b"*').join(" OR ")}))`),
  },
];

/** Queries of the deepest structure the parser lets through, and beyond. */
export const NESTING_QUERIES: readonly string[] = [6, 8, 12, 200].flatMap((depth) => [
  `${"(a OR b -(".repeat(depth)}c${"))".repeat(depth)}`,
  `${"-(a (b OR ".repeat(depth)}c${"))".repeat(depth)}`,
  `${"(x OR -(y ".repeat(depth)}z${"))".repeat(depth)}`,
]);
