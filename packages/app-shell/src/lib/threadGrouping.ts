import { isCalendarRsvpReplyEmail } from "@corvanta/core/mail/calendarReply";
import type { Email } from "@corvanta/core/models/email";
import type { StoredAccount } from "@corvanta/core/models/storedAccount";

/** One conversation row of a message list. */
export interface ThreadGroup {
  threadId: string;
  /** Oldest to newest. */
  emails: Email[];
  latest: Email;
  unreadCount: number;
  totalCount: number;
  /** Distinct sender addresses, newest first. */
  participants: string[];
  hasAttachments: boolean;
  preview: string;
  lastMessageAt: Date;
  isExpanded: boolean;
}

export interface ThreadSummary {
  messageCount: number;
  unreadCount: number;
  participantCount: number;
}

/** A message without a thread id is a thread of its own. */
export function resolvedThreadId(email: Pick<Email, "id" | "threadId">): string {
  return email.threadId || email.id;
}

export function isAutomaticCalendarReply(email: Email): boolean {
  return isCalendarRsvpReplyEmail({
    subject: email.subject,
    attachments: email.attachments.map((a) => ({ contentType: a.contentType, filename: a.filename })),
    bodyText: email.bodyText,
    bodyHtml: email.bodyHtml,
    preview: email.preview,
    attachmentCount: email.attachmentCount,
  });
}

export function filterCalendarRsvpRepliesFromThread(emails: readonly Email[]): Email[] {
  return emails.filter((email) => !isAutomaticCalendarReply(email));
}

/** Oldest first; equal times by id. */
export function compareByReceived(a: Email, b: Email): number {
  const diff = a.receivedAt.getTime() - b.receivedAt.getTime();
  if (diff !== 0) return diff;
  return a.id < b.id ? -1 : a.id > b.id ? 1 : 0;
}

export function hasAnyAttachment(email: Email): boolean {
  return email.attachments.length > 0 || (email.attachmentCount ?? 0) > 0;
}

const senderKey = (email: Email) => email.from.email.trim().toLowerCase();

/** The newest-first sort the rows use; stable, so equal times keep their order. */
export function sortNewestFirst<T extends { lastMessageAt: Date }>(rows: T[]): T[] {
  return rows.sort((a, b) => b.lastMessageAt.getTime() - a.lastMessageAt.getTime());
}

/**
 * One conversation's row from its members (the folder's copies and the
 * pool's); the newest member the folder holds is the row's message. None
 * when every member is an automatic calendar reply.
 */
export function threadGroupOf(
  threadId: string,
  bucket: Iterable<Email>,
  localIds: ReadonlySet<string>,
  expandedIds: ReadonlySet<string>,
): ThreadGroup | undefined {
  const members = filterCalendarRsvpRepliesFromThread([...bucket]).sort(compareByReceived);
  const newestFirst = [...members].reverse();
  const latest = newestFirst.find((m) => localIds.has(m.id)) ?? newestFirst[0];
  if (latest === undefined) return undefined;
  const participants: string[] = [];
  for (const member of newestFirst) {
    const address = senderKey(member);
    if (address && !participants.includes(address)) participants.push(address);
  }
  return {
    threadId,
    emails: members,
    latest,
    unreadCount: members.filter((m) => !m.isRead).length,
    totalCount: members.length,
    participants,
    hasAttachments: members.some(hasAnyAttachment),
    preview: latest.preview,
    lastMessageAt: latest.receivedAt,
    isExpanded: expandedIds.has(threadId),
  };
}

/**
 * The conversations of a folder's messages. Only threads with a message in
 * `emails` become rows; the pool (the threads' copies in other folders) adds
 * members but never a row, and a folder's own copy wins over the pool's.
 */
export function groupEmailsByThread(
  emails: readonly Email[],
  expandedIds: ReadonlySet<string>,
  crossFolderPool: readonly Email[] = [],
): ThreadGroup[] {
  const localIds = new Set(emails.map((email) => email.id));
  const buckets = new Map<string, Map<string, Email>>();
  for (const email of emails) {
    const key = resolvedThreadId(email);
    let bucket = buckets.get(key);
    if (!bucket) buckets.set(key, (bucket = new Map()));
    if (!bucket.has(email.id)) bucket.set(email.id, email);
  }
  for (const email of crossFolderPool) {
    const bucket = buckets.get(resolvedThreadId(email));
    if (bucket && !bucket.has(email.id)) bucket.set(email.id, email);
  }
  const rows: ThreadGroup[] = [];
  for (const [threadId, bucket] of buckets) {
    const group = threadGroupOf(threadId, bucket.values(), localIds, expandedIds);
    if (group) rows.push(group);
  }
  return sortNewestFirst(rows);
}

/** The reading pane's whole thread: every message of the thread, oldest first, less automatic replies. */
export function selectThreadEmailsAcrossFolders(
  allAccountEmails: readonly Email[],
  threadId: string,
): Email[] {
  return filterCalendarRsvpRepliesFromThread(
    allAccountEmails.filter((email) => email.threadId === threadId),
  ).sort(compareByReceived);
}

/** The account's own choice, else the global setting. */
export function effectiveThreadingEnabled(
  account: Pick<StoredAccount, "threadingEnabled"> | null | undefined,
  globalSetting: boolean,
): boolean {
  return account?.threadingEnabled ?? globalSetting;
}

export function computeThreadSummary(emails: readonly Email[]): ThreadSummary {
  const people = new Set<string>();
  for (const email of emails) {
    for (const address of [email.from, ...email.to, ...email.cc]) {
      const key = address.email.trim().toLowerCase();
      if (key) people.add(key);
    }
  }
  return {
    messageCount: emails.length,
    unreadCount: emails.filter((email) => !email.isRead).length,
    participantCount: people.size,
  };
}

const counted = (n: number, noun: string) => `${n} ${noun}${n === 1 ? "" : "s"}`;

/** "12 messages · 3 unread · 5 participants"; the unread part only when there are unread ones. */
export function formatThreadSummary(summary: ThreadSummary): string {
  const parts = [counted(summary.messageCount, "message")];
  if (summary.unreadCount > 0) parts.push(`${summary.unreadCount} unread`);
  parts.push(counted(summary.participantCount, "participant"));
  return parts.join(" · ");
}

/** The focused index after one step; no wrap-around. */
export function moveThreadFocus(
  currentIndex: number | null,
  direction: "next" | "prev",
  count: number,
): number | null {
  if (count <= 0) return null;
  if (currentIndex === null) return direction === "next" ? 0 : count - 1;
  const clamped = Math.min(Math.max(currentIndex, 0), count - 1);
  const step = direction === "next" ? 1 : -1;
  return Math.min(Math.max(clamped + step, 0), count - 1);
}
