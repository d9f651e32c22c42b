import type { Address } from "../models/address";
import type { Attachment } from "../models/attachment";
import type { DraftEmail } from "../models/draft";
import type { SentEmail } from "../models/email";

// The sent copy describes its attachments; the bytes stay with the outbox.
function withoutBytes(attachment: Attachment): Attachment {
  const copy = { ...attachment };
  delete copy.data;
  return copy;
}

/**
 * What an adapter that cannot read its sent message back returns: the draft
 * as an envelope, read, in no folder; the next sync brings the real copy.
 */
export function syntheticSentEmail(
  draft: DraftEmail,
  from: Address,
  now: Date = new Date(),
  id = "",
): SentEmail {
  return {
    id,
    accountId: draft.accountId,
    mailboxIds: [],
    threadId: "",
    messageId: "",
    inReplyTo: draft.inReplyTo ?? null,
    references: draft.references ?? [],
    from,
    to: draft.to,
    cc: draft.cc,
    bcc: draft.bcc,
    replyTo: [],
    subject: draft.subject,
    preview: "",
    bodyText: draft.bodyText,
    bodyHtml: draft.bodyHtml,
    receivedAt: now,
    sentAt: now,
    size: 0,
    isRead: true,
    isStarred: false,
    isDraft: false,
    providerDraftRef: null,
    replyLater: false,
    pinned: false,
    snoozedUntil: null,
    scheduledSendAt: null,
    attachments: draft.attachments.map(withoutBytes),
    attachmentCount: draft.attachments.length,
    notability: null,
    bodyTextStripped: null,
    headers: {},
  };
}
