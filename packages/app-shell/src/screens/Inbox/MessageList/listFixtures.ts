import type { Email } from "@corvanta/core/models/email";

import type { ThreadGroup } from "../../../lib/threadGrouping";

/** A read message of account "acc" in INBOX, its own thread; `patch` changes what a case needs. */
export function email(id: string, at: Date, patch: Partial<Email> = {}): Email {
  return {
    id,
    accountId: "acc",
    mailboxIds: ["INBOX"],
    threadId: id,
    messageId: `<${id}@x>`,
    inReplyTo: null,
    references: [],
    from: { email: `${id}@example.com` },
    to: [],
    cc: [],
    bcc: [],
    replyTo: [],
    subject: id,
    preview: "",
    bodyText: "",
    bodyHtml: "",
    receivedAt: at,
    sentAt: at,
    size: 1,
    isRead: true,
    isStarred: false,
    isDraft: false,
    providerDraftRef: null,
    replyLater: false,
    pinned: false,
    snoozedUntil: null,
    scheduledSendAt: null,
    attachments: [],
    attachmentCount: 0,
    notability: null,
    bodyTextStripped: null,
    headers: {},
    categories: null,
    ...patch,
  } as Email;
}

/** A folded thread of `members`, the last of them its newest; `patch` changes what a case needs. */
export function threadGroup(members: readonly Email[], patch: Partial<ThreadGroup> = {}): ThreadGroup {
  const latest = members[members.length - 1];
  if (!latest) throw new Error("a thread has at least one message");
  return {
    threadId: latest.threadId,
    emails: [...members],
    latest,
    unreadCount: members.filter((member) => !member.isRead).length,
    totalCount: members.length,
    participants: [],
    hasAttachments: false,
    preview: "",
    lastMessageAt: latest.receivedAt,
    isExpanded: false,
    ...patch,
  };
}
