import type { Email } from "@corvanta/core/models/email";
import type { SearchResultRow } from "@corvanta/database/search/searchEngine";

import type { MessageListItem } from "../MessageList/listItems";

/** A result as the message list's row expects a message: the fields the row never shows stay empty. */
export function resultToEmail(row: SearchResultRow): Email {
  const receivedAt = new Date(row.receivedAt);
  return {
    id: row.emailId,
    accountId: row.accountId,
    mailboxIds: [],
    threadId: row.threadId,
    messageId: "",
    inReplyTo: null,
    references: [],
    from: row.from.name ? { email: row.from.email, name: row.from.name } : { email: row.from.email },
    to: [],
    cc: [],
    bcc: [],
    replyTo: [],
    subject: row.subject,
    preview: row.preview,
    bodyText: "",
    bodyHtml: "",
    receivedAt,
    sentAt: receivedAt,
    size: 0,
    isRead: row.isRead,
    isStarred: row.isStarred,
    isDraft: false,
    providerDraftRef: null,
    replyLater: false,
    pinned: false,
    snoozedUntil: null,
    scheduledSendAt: null,
    attachments: [],
    attachmentCount: null,
    notability: null,
    bodyTextStripped: null,
    headers: {},
  };
}

export const resultKey = (row: Pick<SearchResultRow, "accountId" | "emailId">) =>
  `search:${row.accountId}:${row.emailId}`;

export function resultItems(rows: readonly SearchResultRow[]): MessageListItem[] {
  return rows.map((row) => ({ kind: "email", key: resultKey(row), email: resultToEmail(row) }));
}

/**
 * The row the keyboard moves to: the first when nothing is selected,
 * one up or down otherwise, held at the ends. -1 without rows.
 */
export function steppedIndex(count: number, current: number, direction: "up" | "down"): number {
  if (count === 0) return -1;
  if (current < 0) return 0;
  const next = direction === "down" ? current + 1 : current - 1;
  return Math.min(count - 1, Math.max(0, next));
}
