import type { Email } from "@corvanta/core/models/email";

import type { GroupThreads } from "./threadGrouper";
import { groupEmailsByThread, hasAnyAttachment, sortNewestFirst, type ThreadGroup } from "./threadGrouping";

export type ThreadListSortDirection = "desc" | "asc";

/** A list row and whether it came from the threaded path. */
export interface ThreadListGroup {
  group: ThreadGroup;
  threadingEnabled: boolean;
}

export interface BuildThreadGroupsArgs {
  /** The view's anchor messages, already in the requested direction. */
  emails: readonly Email[];
  unified: boolean;
  threadingForAccount: (accountId: string) => boolean;
  expandedThreadIds?: ReadonlySet<string>;
  expandedThreadIdsForAccount?: (accountId: string) => ReadonlySet<string> | undefined;
  crossFolderPool?: readonly Email[];
  /** Each account's grouping; a list that pages keeps one that remembers its last rows. */
  groupThreadsForAccount?: (accountId: string) => GroupThreads;
  isHiddenGroup?: (group: ThreadGroup, threadingEnabled: boolean) => boolean;
  sortDirection?: ThreadListSortDirection;
  warn?: (message: string, error: unknown) => void;
}

export const GROUPING_FAILED = "[threadListModel] thread grouping failed; falling back to flat rows";

const NO_EXPANSION: ReadonlySet<string> = new Set();

export function soloRow(email: Email): ThreadGroup {
  return {
    threadId: email.threadId,
    emails: [email],
    latest: email,
    unreadCount: email.isRead ? 0 : 1,
    totalCount: 1,
    participants: [email.from.email],
    hasAttachments: hasAnyAttachment(email),
    preview: email.preview,
    lastMessageAt: email.receivedAt,
    isExpanded: false,
  };
}

function slicesOf(emails: readonly Email[], unified: boolean): Email[][] {
  if (emails.length === 0) return [];
  if (!unified) return [[...emails]];
  const byAccount = new Map<string, Email[]>();
  for (const email of emails) {
    const slice = byAccount.get(email.accountId);
    if (slice) slice.push(email);
    else byAccount.set(email.accountId, [email]);
  }
  return [...byAccount.values()];
}

/**
 * The rows of a list surface: per account (so equal provider thread ids of
 * two accounts never merge), threaded or flat by the account's policy. A
 * grouping fault falls back to flat rows; a list never goes blank for it.
 */
export function buildThreadGroupsForList(args: BuildThreadGroupsArgs): ThreadListGroup[] {
  const rows: ThreadListGroup[] = [];
  for (const slice of slicesOf(args.emails, args.unified)) {
    const accountId = slice[0]?.accountId ?? "";
    const solo = () => slice.map((email) => ({ group: soloRow(email), threadingEnabled: false }));
    if (!args.threadingForAccount(accountId)) {
      rows.push(...solo());
      continue;
    }
    const pool = args.unified
      ? (args.crossFolderPool ?? []).filter((email) => email.accountId === accountId)
      : args.crossFolderPool;
    const expanded = args.expandedThreadIdsForAccount
      ? (args.expandedThreadIdsForAccount(accountId) ?? NO_EXPANSION)
      : (args.expandedThreadIds ?? NO_EXPANSION);
    const groupThreads = args.groupThreadsForAccount?.(accountId) ?? groupEmailsByThread;
    try {
      for (const group of groupThreads(slice, expanded, pool)) rows.push({ group, threadingEnabled: true });
    } catch (error) {
      args.warn?.(GROUPING_FAILED, error);
      rows.push(...solo());
    }
  }
  const hidden = args.isHiddenGroup;
  const visible = hidden ? rows.filter((row) => !hidden(row.group, row.threadingEnabled)) : rows;
  return orderRows(visible, args.sortDirection ?? "desc");
}

function orderRows(rows: ThreadListGroup[], direction: ThreadListSortDirection): ThreadListGroup[] {
  const byTime = (row: ThreadListGroup) => row.group.lastMessageAt.getTime();
  const newestFirst = () => {
    const keyed = rows.map((row) => ({ row, lastMessageAt: row.group.lastMessageAt }));
    return sortNewestFirst(keyed).map((k) => k.row);
  };
  if (direction === "desc") return newestFirst();
  if (rows.some((row) => row.threadingEnabled)) return newestFirst().reverse();
  return [...rows].sort((a, b) => byTime(a) - byTime(b));
}

export type MergedListRow<Row> =
  | { kind: "row"; row: Row }
  | { kind: "placeholder"; emailId: string; receivedAt: number; accountId?: string };

export interface PlaceholderInput {
  kind: string;
  emailId: string;
  receivedAt: number;
  accountId?: string;
}

/** Whether the next row goes before the next placeholder; rows first on equal times. */
export function shouldTakeNextRow(
  leftTime: number | null,
  rightTime: number | null,
  direction: ThreadListSortDirection,
): boolean {
  if (leftTime === null) return false;
  if (rightTime === null) return true;
  return direction === "desc" ? leftTime >= rightTime : leftTime <= rightTime;
}

/** Rows with the not-yet-downloaded messages interleaved by time; a placeholder that arrived meanwhile is dropped. */
export function mergeRowsWithPlaceholders<Row>(
  rows: readonly Row[],
  timeOf: (row: Row) => number,
  placeholderRows: readonly PlaceholderInput[],
  hydratedIds: ReadonlySet<string>,
  sortDirection: ThreadListSortDirection = "desc",
): MergedListRow<Row>[] {
  const placeholders = placeholderRows.filter((p) => p.kind === "placeholder" && !hydratedIds.has(p.emailId));
  const merged: MergedListRow<Row>[] = [];
  let i = 0;
  let j = 0;
  for (;;) {
    const row = rows[i];
    const p = placeholders[j];
    const rowTime = row === undefined ? null : timeOf(row);
    if (row !== undefined && shouldTakeNextRow(rowTime, p?.receivedAt ?? null, sortDirection)) {
      merged.push({ kind: "row", row });
      i++;
    } else if (p !== undefined) {
      merged.push({
        kind: "placeholder",
        emailId: p.emailId,
        receivedAt: p.receivedAt,
        ...(p.accountId !== undefined ? { accountId: p.accountId } : {}),
      });
      j++;
    } else {
      return merged;
    }
  }
}
