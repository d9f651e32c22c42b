import type { Address } from "@corvanta/core/models/address";
import type { Email } from "@corvanta/core/models/email";
import type { AddressRow, EmailRow } from "@corvanta/core/models/emailRow";
import type { Mailbox } from "@corvanta/core/models/mailbox";
import type { MailboxRow } from "@corvanta/database/repositories/mailboxRepo";

import { resolvedThreadId } from "../lib/threadGrouping";

// Stable empties: a fresh [] per render re-runs every effect that depends on it.
const EMPTY_EMAILS: readonly Email[] = Object.freeze([]);
const EMPTY_MAILBOXES: readonly Mailbox[] = Object.freeze([]);
const EMPTY_ROWS: readonly EmailRow[] = Object.freeze([]);

export const emptyEmails = (): readonly Email[] => EMPTY_EMAILS;
export const emptyMailboxes = (): readonly Mailbox[] => EMPTY_MAILBOXES;
export const emptyRows = (): readonly EmailRow[] => EMPTY_ROWS;

function toAddress(row: AddressRow): Address {
  return { email: row.address ?? "", ...(row.displayName !== null ? { name: row.displayName } : {}) };
}

const toDate = (ms: number | null | undefined): Date | null => (ms == null ? null : new Date(ms));

/** A stored envelope as the screens' message model; bodies and folders are read elsewhere. */
export function emailRowToEmail(row: EmailRow): Email {
  return {
    id: row.id,
    accountId: row.accountId,
    mailboxIds: [],
    threadId: resolvedThreadId(row),
    messageId: row.messageId ?? "",
    inReplyTo: row.inReplyTo ?? null,
    references: row.references,
    from: toAddress(row.from),
    to: row.to.map(toAddress),
    cc: row.cc.map(toAddress),
    bcc: row.bcc.map(toAddress),
    replyTo: row.replyTo.map(toAddress),
    subject: row.subject,
    preview: row.preview,
    bodyText: "",
    bodyHtml: "",
    receivedAt: new Date(row.receivedAt),
    sentAt: new Date(row.sentAt),
    size: row.size,
    isRead: row.isRead,
    isStarred: row.isStarred,
    isDraft: row.isDraft,
    providerDraftRef: row.providerDraftRef ?? null,
    replyLater: row.replyLater,
    pinned: row.pinned,
    snoozedUntil: toDate(row.snoozedUntil),
    scheduledSendAt: toDate(row.scheduledSendAt),
    attachments: [],
    attachmentCount: row.attachmentCount ?? null,
    notability: row.notability ?? null,
    bodyTextStripped: row.bodyTextStripped ?? null,
    headers: row.headers,
    categories: row.categories ?? null,
  };
}

export function mailboxRowToMailbox(row: MailboxRow): Mailbox {
  return {
    id: row.id,
    accountId: row.accountId,
    name: row.name,
    role: row.role,
    unreadCount: row.unreadCount,
    totalCount: row.totalCount,
    parentId: row.parentId,
    ...(row.providerData !== null ? { providerData: row.providerData } : {}),
  };
}

/** Inbox surfaces leave out messages snoozed into the future; every other folder keeps them. */
export function hideSnoozedFromInbox(
  emails: readonly Email[],
  isInboxView: boolean,
  nowMs: number,
): readonly Email[] {
  const snoozedNow = (email: Email) => email.snoozedUntil !== null && email.snoozedUntil.getTime() > nowMs;
  // A long list with nothing snoozed is walked once, with no copy made.
  if (!isInboxView || !emails.some(snoozedNow)) return emails;
  return emails.filter((email) => !snoozedNow(email));
}

/** Ids or roles in a key: sorted, so the same set in another order hits the same entry. */
export const sortedKey = (values: readonly string[]): string => [...values].sort().join(",");
