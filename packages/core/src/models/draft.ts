import type { Address } from "./address";
import type { Attachment } from "./attachment";

export type ReplyKind = "reply" | "forward";

/** An outgoing or saved message. */
export interface DraftEmail {
  accountId: string;
  to: Address[];
  cc: Address[];
  bcc: Address[];
  subject: string;
  bodyText: string;
  bodyHtml: string;
  /** Each attachment's `data` holds its bytes. */
  attachments: Attachment[];
  inReplyTo?: string;
  references?: string[];
  replyAction?: ReplyKind;
  /** The message this draft answers, acted on after delivery. */
  archiveSource?: { emailId: string; kind: ReplyKind };
  /** Absent means the account's primary identity. */
  fromIdentityId?: string;
  /** The handle from an earlier `saveDraft`. */
  providerDraftId?: string;
  protonDraftId?: string;
  /** Absent: the account's open-tracking setting applies. */
  trackingOverride?: boolean;
  protonOptions?: { expirationPreset: string };
  /** The message must leave through the secure-send transform. */
  secureSend?: { password: string; hint?: string };
  /** The user asked for secure send, even if no payload could be built. */
  secureSendIntended?: true;
  /** In angle brackets; stamped once by the outbox and sent unchanged. */
  messageId?: string;
}
