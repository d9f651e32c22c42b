export interface AddressRow {
  address: string;
  displayName: string | null;
}

/** One message envelope as the `emails` table holds it (times in epoch ms). */
export interface EmailRow {
  accountId: string;
  id: string;
  threadId: string;
  messageId?: string | null;
  inReplyTo?: string | null;
  references: string[];
  from: AddressRow;
  to: AddressRow[];
  cc: AddressRow[];
  bcc: AddressRow[];
  replyTo: AddressRow[];
  subject: string;
  preview: string;
  receivedAt: number;
  sentAt: number;
  size: number;
  isRead: boolean;
  isStarred: boolean;
  isDraft: boolean;
  snoozedUntil?: number | null;
  scheduledSendAt?: number | null;
  headers: Record<string, string>;
  bodyHydrated: boolean;
  lastSyncedAt: number;
  attachmentCount?: number | null;
  notability?: number | null;
  bodyTextStripped?: string | null;
  categories?: string[] | null;
  replyLater: boolean;
  pinned: boolean;
  localIntentId?: string | null;
  providerDraftRef?: string | null;
}
