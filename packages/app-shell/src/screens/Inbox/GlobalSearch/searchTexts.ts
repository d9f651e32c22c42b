/** The banner's count: what the results list holds now. */
export function searchCountText(isSearching: boolean, count: number | null): string {
  if (isSearching) return "Searching\u2026";
  if (count === null || count === 0) return "No results";
  return count === 1 ? "1 result" : `${count} results`;
}

export const quotedQuery = (query: string) => `\u201c${query}\u201d`;

export interface FilterChip {
  label: string;
  query: string;
}

export const FILTER_CHIPS: readonly FilterChip[] = [
  { label: "Unread", query: "is:unread" },
  { label: "Starred", query: "is:starred" },
  { label: "Attachments", query: "has:attachment" },
  { label: "This week", query: "newer:7d" },
  { label: "From me", query: "in:sent" },
];

export const OPERATOR_EXAMPLES: readonly { example: string; description: string }[] = [
  { example: "from:name", description: "Match sender name or address" },
  { example: "to:name", description: "Match recipient name or address" },
  { example: "subject:word", description: "Match term in subject only" },
  { example: "is:unread", description: "Only unread messages" },
  { example: "is:starred", description: "Only starred messages" },
  { example: "has:attachment", description: "Only messages with attachments" },
  { example: "before:2024-01-01", description: "Received before a date" },
  { example: "after:2024-01-01", description: "Received after a date" },
  { example: "newer:7d", description: "Received within N days" },
  { example: "in:inbox", description: "Scope to a mailbox role" },
  { example: '"exact phrase"', description: "Match phrase verbatim" },
];

/** Entries of the history shown under the empty box. */
export const RECENT_SEARCHES_SHOWN = 5;
