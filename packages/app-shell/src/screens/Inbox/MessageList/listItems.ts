import type { Email } from "@corvanta/core/models/email";

import type { FolderRow } from "../../../hooks/folderRows";
import { buildThreadGroupsForList, mergeRowsWithPlaceholders } from "../../../lib/threadListModel";
import type { GroupThreads } from "../../../lib/threadGrouper";
import type { ThreadGroup } from "../../../lib/threadGrouping";
import { compareByReceived } from "../../../lib/threadGrouping";
import { createDateBucketer } from "./dateBuckets";
import type { MessageListSortDirection } from "./listStates";

export type MessageListItem =
  | { kind: "separator"; key: string; label: string }
  | { kind: "email"; key: string; email: Email }
  | { kind: "thread"; key: string; group: ThreadGroup; accountId: string }
  | { kind: "thread-child"; key: string; email: Email; threadId: string }
  | { kind: "placeholder"; key: string; emailId: string; receivedAt: number; accountId?: string };

export interface BuildMessageListItemsArgs {
  emails: readonly Email[];
  placeholders: readonly FolderRow[];
  threaded: boolean;
  unified: boolean;
  threadingForAccount: (accountId: string) => boolean;
  expandedThreadIdsForAccount: (accountId: string) => ReadonlySet<string> | undefined;
  crossFolderPool?: readonly Email[];
  /** Each account's grouping, kept across builds so a further page regroups only what it touches. */
  groupThreadsForAccount?: (accountId: string) => GroupThreads;
  /** Ids of every merged message before filtering, so an arrived envelope never shows twice. */
  hydratedIds: ReadonlySet<string>;
  sortDirection: MessageListSortDirection;
  now: Date;
  weekStart: number;
  locale?: string;
}

export interface MessageListItems {
  items: MessageListItem[];
  /** What the keyboard and the reader step through: thread representatives, messages and placeholders. */
  order: string[];
}

/**
 * Threaded rows are ordered oldest first by reversing the newest-first order
 * (so equal times reverse too); that needs the source order. Flat rows are
 * sorted by time then id.
 */
function sortedForDirection(
  emails: readonly Email[],
  direction: MessageListSortDirection,
  threaded: boolean,
): readonly Email[] {
  return direction === "desc" || threaded ? emails : [...emails].sort(compareByReceived);
}

function placeholderInputs(rows: readonly FolderRow[], direction: MessageListSortDirection) {
  const list = rows
    .filter((row) => row.kind === "placeholder")
    .map((row) => ({
      kind: row.kind,
      emailId: row.emailId,
      receivedAt: row.receivedAt,
      ...(row.accountId !== undefined ? { accountId: row.accountId } : {}),
    }));
  return direction === "desc" ? list : list.sort((a, b) => a.receivedAt - b.receivedAt);
}

/** The display items of the list: rows with date separators, expanded threads followed by their members. */
export function buildMessageListItems(args: BuildMessageListItemsArgs): MessageListItems {
  const groups = buildThreadGroupsForList({
    emails: sortedForDirection(args.emails, args.sortDirection, args.threaded),
    unified: args.unified,
    threadingForAccount: args.threaded ? args.threadingForAccount : () => false,
    expandedThreadIdsForAccount: args.expandedThreadIdsForAccount,
    ...(args.crossFolderPool ? { crossFolderPool: args.crossFolderPool } : {}),
    ...(args.groupThreadsForAccount ? { groupThreadsForAccount: args.groupThreadsForAccount } : {}),
    sortDirection: args.sortDirection,
  });
  const merged = mergeRowsWithPlaceholders(
    groups,
    (row) => row.group.lastMessageAt.getTime(),
    placeholderInputs(args.placeholders, args.sortDirection),
    args.hydratedIds,
    args.sortDirection,
  );
  const items: MessageListItem[] = [];
  const order: string[] = [];
  // Provider ids repeat across accounts (IMAP's mailbox and UID), so the unified views key by account too.
  const keyed = (accountId: string | undefined, key: string) =>
    args.unified && accountId !== undefined ? `${accountId}:${key}` : key;
  let bucketKey: string | null = null;
  const bucketOf = createDateBucketer(args.now, args.weekStart, args.locale);
  const separate = (time: Date) => {
    const bucket = bucketOf(time);
    if (bucket.key === bucketKey) return;
    bucketKey = bucket.key;
    items.push({ kind: "separator", key: `sep-${bucket.key}`, label: bucket.label });
  };
  for (const entry of merged) {
    if (entry.kind === "placeholder") {
      separate(new Date(entry.receivedAt));
      items.push({ ...entry, key: keyed(entry.accountId, entry.emailId) });
      order.push(entry.emailId);
      continue;
    }
    const { group, threadingEnabled } = entry.row;
    separate(group.lastMessageAt);
    if (!threadingEnabled) {
      items.push({ kind: "email", key: keyed(group.latest.accountId, group.latest.id), email: group.latest });
      order.push(group.latest.id);
      continue;
    }
    const accountId = group.latest.accountId;
    items.push({ kind: "thread", key: keyed(accountId, `t-${group.threadId}`), group, accountId });
    order.push(group.latest.id);
    if (!group.isExpanded) continue;
    const members = args.sortDirection === "desc" ? [...group.emails].reverse() : group.emails;
    for (const email of members)
      items.push({
        kind: "thread-child",
        key: keyed(accountId, `c-${email.id}`),
        email,
        threadId: group.threadId,
      });
  }
  return { items, order };
}
