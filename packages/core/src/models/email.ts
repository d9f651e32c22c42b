import type { Address } from "./address";
import type { Attachment } from "./attachment";

/** The two per-thread flags providers store for us. */
export type ThreadFlag = "replyLater" | "pinned";

/** One message as the store and the screens see it. */
export interface Email {
  id: string;
  accountId: string;
  /** Every folder or label holding the message; empty when the provider did not say. */
  mailboxIds: string[];
  threadId: string;
  /** The Message-ID header value; empty when unknown. */
  messageId: string;
  inReplyTo: string | null;
  /** Oldest first. */
  references: string[];
  from: Address;
  to: Address[];
  cc: Address[];
  bcc: Address[];
  replyTo: Address[];
  subject: string;
  preview: string;
  /** Empty in list results; filled by `getEmail`. */
  bodyText: string;
  bodyHtml: string;
  receivedAt: Date;
  /** Falls back to `receivedAt`. */
  sentAt: Date;
  size: number;
  isRead: boolean;
  isStarred: boolean;
  isDraft: boolean;
  /** The provider's draft handle; set on drafts only. */
  providerDraftRef: string | null;
  replyLater: boolean;
  pinned: boolean;
  /** Local metadata: adapters always deliver null. */
  snoozedUntil: Date | null;
  scheduledSendAt: Date | null;
  /** May be empty in list results even when the message has attachments. */
  attachments: Attachment[];
  /** Wins over `attachments.length` when present (list calls often carry only a flag). */
  attachmentCount: number | null;
  /** Computed locally: adapters deliver null. */
  notability: number | null;
  /** Computed locally: adapters deliver null. */
  bodyTextStripped: string | null;
  /** Lower-case header name to value; a repeated header keeps its last value. */
  headers: Record<string, string>;
  /** User label paths sorted by locale; null or absent when labels were not fetched. */
  categories?: string[] | null;
}

/** The envelope: a message without its bodies. */
export type EmailStub = Omit<Email, "bodyText" | "bodyHtml">;

/** What body hydration keeps of a message: its bodies and attachments. */
export type EmailBody = Pick<Email, "id" | "bodyText" | "bodyHtml" | "attachments">;

/** What `sendEmail` returns. */
export type SentEmail = Email;

/** The number of attachments to show, from the count when the provider gave one. */
export function attachmentCountOf(email: Pick<Email, "attachments" | "attachmentCount">): number {
  return email.attachmentCount ?? email.attachments.length;
}
