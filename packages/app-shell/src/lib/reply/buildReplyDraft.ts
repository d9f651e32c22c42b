import type { Address } from "@corvanta/core/models/address";
import type { Email } from "@corvanta/core/models/email";
import type { StoredIdentity } from "@corvanta/core/models/storedAccount";

import type { ComposeDraft, ComposeDraftAttachment } from "../../screens/Inbox/Compose/draft/composeDraft";
import { formatAddressList } from "./mailText";
import { quoteOriginal, type QuoteOptions } from "./quoteOriginal";

export type ReplyMode = "reply" | "replyAll" | "forward";

export type ReplySource = Pick<
  Email,
  | "id"
  | "accountId"
  | "messageId"
  | "references"
  | "from"
  | "to"
  | "cc"
  | "bcc"
  | "replyTo"
  | "subject"
  | "sentAt"
  | "receivedAt"
  | "bodyHtml"
  | "bodyText"
  | "preview"
  | "attachments"
>;

/** The subject with "Re:" or "Fwd:" in front, unless it already begins so (any case). */
export function replySubject(subject: string, mode: ReplyMode): string {
  const prefix = mode === "forward" ? "Fwd:" : "Re:";
  const trimmed = subject.trim();
  if (trimmed.toLowerCase().startsWith(prefix.toLowerCase())) return trimmed;
  return trimmed ? `${prefix} ${trimmed}` : prefix;
}

const key = (address: string) => address.trim().toLowerCase();

/** `list` without the left-out addresses and without repeats, in order. */
function without(list: readonly Address[], leftOut: Iterable<string>): Address[] {
  const seen = new Set([...leftOut].map(key));
  return list.filter((entry) => {
    const address = key(entry.email);
    if (!address || seen.has(address)) return false;
    seen.add(address);
    return true;
  });
}

/**
 * To and Cc of a reply. A follow-up to one's own message goes to its
 * recipients again; any other goes to the sender (its Reply-To when it names
 * one). Reply all adds everyone else in Cc; a plain reply has no Cc.
 */
export function replyRecipients(
  message: Pick<ReplySource, "from" | "to" | "cc" | "replyTo">,
  mode: Exclude<ReplyMode, "forward">,
  ownAddress: string,
): { to: Address[]; cc: Address[] } {
  const self = ownAddress.trim() ? [ownAddress] : [];
  const fromSelf = self.length > 0 && key(message.from.email) === key(ownAddress);
  if (fromSelf) {
    const again = without(message.to, self);
    const to = again.length > 0 ? again : [...message.to];
    const cc = mode === "replyAll" ? without(message.cc, [...self, ...to.map((a) => a.email)]) : [];
    return { to, cc };
  }
  const to = without(message.replyTo.length > 0 ? message.replyTo : [message.from], []);
  if (mode === "reply") return { to, cc: [] };
  const used = [...self, message.from.email, ...to.map((a) => a.email)];
  return { to, cc: without([...message.to, ...message.cc], used) };
}

/** The message's References followed by its Message-ID, once. */
export function replyReferences(message: Pick<ReplySource, "references" | "messageId">): string[] {
  const references = [...message.references];
  if (message.messageId && !references.includes(message.messageId)) references.push(message.messageId);
  return references;
}

/** Every non-inline attachment, to be fetched from the sending account when the forward leaves. */
export function forwardedAttachments(message: Pick<ReplySource, "attachments">): ComposeDraftAttachment[] {
  return message.attachments
    .filter((attachment) => !attachment.inline)
    .map((attachment) => ({
      id: `fwd-${attachment.id}`,
      name: attachment.filename || "attachment",
      size: attachment.size,
      contentType: attachment.contentType,
      providerBlobId: attachment.id,
    }));
}

/** The first identity that received the message, leaving out the account's placeholder; else null. */
export function resolveReceivingIdentityId(
  message: Pick<ReplySource, "to" | "cc" | "bcc">,
  identities: readonly Pick<StoredIdentity, "id" | "email">[],
  accountId: string,
): string | null {
  const received = new Set([...message.to, ...message.cc, ...message.bcc].map((a) => key(a.email)));
  const placeholder = `${accountId}:primary`;
  return (
    identities.find((identity) => identity.id !== placeholder && received.has(key(identity.email)))?.id ??
    null
  );
}

/** The draft of a reply, reply to all or forward of `message`, sent from its own account. */
export function buildReplyDraft(
  message: ReplySource,
  mode: ReplyMode,
  ownAddress: string,
  options: QuoteOptions = {},
): Partial<ComposeDraft> {
  const quote = quoteOriginal(message, options);
  const recipients = mode === "forward" ? { to: [], cc: [] } : replyRecipients(message, mode, ownAddress);
  const kind = mode === "forward" ? "forward" : "reply";
  const draft: Partial<ComposeDraft> = {
    fromAccountId: message.accountId,
    lockedToAccount: true,
    to: formatAddressList(recipients.to),
    cc: formatAddressList(recipients.cc),
    subject: replySubject(message.subject, mode),
    bodyHtml: quote.html,
    bodyText: quote.text,
    references: replyReferences(message),
    replyAction: kind,
    archiveSource: { emailId: message.id, kind },
  };
  if (message.messageId) draft.inReplyTo = message.messageId;
  if (mode === "forward") draft.attachments = forwardedAttachments(message);
  return draft;
}
