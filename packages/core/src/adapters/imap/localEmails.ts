import type { Address } from "../../models/address";
import type { Email, EmailStub } from "../../models/email";

export interface LocalAddressRow {
  address: string;
  displayName: string | null;
}

/** A stored message as the adapter reads it back (times in epoch ms). */
export interface LocalEmailRow {
  id: string;
  threadId: string;
  messageId?: string | null;
  inReplyTo?: string | null;
  references: string[];
  from: LocalAddressRow;
  to: LocalAddressRow[];
  cc: LocalAddressRow[];
  bcc: LocalAddressRow[];
  replyTo: LocalAddressRow[];
  subject: string;
  preview: string;
  receivedAt: number;
  sentAt: number;
  size: number;
  isRead: boolean;
  isStarred: boolean;
  isDraft: boolean;
  replyLater: boolean;
  pinned: boolean;
  headers: Record<string, string>;
  attachmentCount?: number | null;
  categories?: string[] | null;
}

/** What a delta compares of a stored message. */
export interface LocalEmailKey {
  id: string;
  isRead: boolean;
  isStarred: boolean;
  isDraft: boolean;
  replyLater: boolean;
  pinned: boolean;
  /** No subject, no Message-ID and no sender: a failed header parse left it. */
  headerless: boolean;
}

/** Where the next page of a folder's keys starts: the last key read and its time. */
export interface SyncKeyCursor {
  receivedAt: number;
  id: string;
}

export interface SyncKeyPage {
  keys: LocalEmailKey[];
  /** Null once the folder has no more. */
  next: SyncKeyCursor | null;
}

/** The reads of the local messages the adapter needs; the mail store's messages repository has them. */
export interface ImapLocalEmails {
  /** A page of keys, newest first, from `after` on. */
  listSyncKeysByMailbox(
    accountId: string,
    mailboxId: string,
    options: { limit: number; after?: SyncKeyCursor | undefined },
  ): Promise<SyncKeyPage>;
  /** The keys of those among `ids` that the mailbox holds, in any order. */
  listSyncKeysInMailbox(
    accountId: string,
    mailboxId: string,
    ids: readonly string[],
  ): Promise<LocalEmailKey[]>;
  /** The stored rows among `ids`, by id. */
  getMany(accountId: string, ids: readonly string[]): Promise<Map<string, LocalEmailRow>>;
  /** Oldest first. */
  listByThread(accountId: string, threadId: string): Promise<LocalEmailRow[]>;
}

function address(row: LocalAddressRow): Address {
  return row.displayName ? { email: row.address, name: row.displayName } : { email: row.address };
}

/** A stored row as a message without bodies or attachments, its envelope kept. */
export function emailFromLocalRow(row: LocalEmailRow, accountId: string, mailbox: string): Email {
  return {
    id: row.id,
    accountId,
    mailboxIds: [mailbox],
    threadId: row.threadId,
    messageId: row.messageId ?? "",
    inReplyTo: row.inReplyTo ?? null,
    references: row.references,
    from: address(row.from),
    to: row.to.map(address),
    cc: row.cc.map(address),
    bcc: row.bcc.map(address),
    replyTo: row.replyTo.map(address),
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
    providerDraftRef: row.isDraft ? row.id : null,
    replyLater: row.replyLater,
    pinned: row.pinned,
    snoozedUntil: null,
    scheduledSendAt: null,
    attachments: [],
    attachmentCount: row.attachmentCount ?? null,
    notability: null,
    bodyTextStripped: null,
    headers: row.headers,
    categories: row.categories ?? null,
  };
}

/** The message without its two bodies. */
export function stubOf(email: Email): EmailStub {
  const stub: EmailStub & Partial<Pick<Email, "bodyText" | "bodyHtml">> = { ...email };
  delete stub.bodyText;
  delete stub.bodyHtml;
  return stub;
}
