export type FolderListFooterState = "end" | "loading" | "none";
export type InboxListPlaceholderState = "bulk-delete" | "skeleton" | "error" | "empty" | "list";
export type MessageListSortDirection = "desc" | "asc";

/** "End of messages" only when the folder is provably complete; IMAP folders that cannot prove it show nothing. */
export function folderListFooterState(input: {
  exhausted: boolean;
  walkComplete: boolean;
  backfillBusy: boolean;
}): FolderListFooterState {
  if (!input.exhausted || input.backfillBusy) return "loading";
  return input.walkComplete ? "end" : "none";
}

export interface PlaceholderStateInput {
  bulkDeleting: boolean;
  loading: boolean;
  /**
   * Whether the list still waits for a first vault sync: only while one can
   * run (signed in and not completed). Signed out, nothing will ever complete it.
   */
  awaitingFirstSync: boolean;
  hasError: boolean;
  emailCount: number;
  itemCount: number;
}

/** What the list's body shows; the first matching state wins. */
export function inboxListPlaceholderState(input: PlaceholderStateInput): InboxListPlaceholderState {
  if (input.bulkDeleting) return "bulk-delete";
  if (input.emailCount === 0 && (input.loading || input.awaitingFirstSync)) return "skeleton";
  if (input.hasError) return "error";
  if (input.itemCount === 0) return "empty";
  return "list";
}

export const reverseSortDirection = (direction: MessageListSortDirection): MessageListSortDirection =>
  direction === "desc" ? "asc" : "desc";

/**
 * The header's count line in its two parts, joined by `COUNT_SEPARATOR`:
 * "N messages · all read" or "N messages · M unread".
 */
export function messageCountParts(count: number, unread: number): [string, string] {
  const noun = count === 1 ? "message" : "messages";
  return [`${count} ${noun}`, unread === 0 ? "all read" : `${unread} unread`];
}

export const COUNT_SEPARATOR = " · ";

/** The bulk-delete bar's fill: the share done, rounded, never under 4 % so the bar is seen to exist. */
export function bulkDeleteFillPercent(completed: number, total: number): number {
  const percentage = total > 0 ? Math.round((completed / total) * 100) : 0;
  return Math.max(percentage, 4);
}

export const bulkDeleteCaption = (completed: number, total: number): string =>
  `${completed} of ${total} messages`;
