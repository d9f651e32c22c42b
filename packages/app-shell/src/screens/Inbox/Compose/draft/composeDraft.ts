/** One attachment of a draft being written; exactly one of `uri`, `providerBlobId` or `data` is its source. */
export interface ComposeDraftAttachment {
  id: string;
  name: string;
  size: number;
  contentType: string;
  /** A file the user picked or dropped; read at send time. */
  uri?: string;
  /** A forwarded attachment, fetched from the sending account at send time. */
  providerBlobId?: string;
  /** Bytes made by compose itself (inline signature images). */
  data?: Uint8Array;
  inline?: boolean;
  /** Without angle brackets. */
  contentId?: string;
}

export type ComposeReplyKind = "reply" | "forward";

/** The draft of the compose pane as the user typed it; recipients are parsed at send time. */
export interface ComposeDraft {
  to: string;
  cc: string;
  bcc: string;
  subject: string;
  bodyHtml: string;
  bodyText: string;
  fromAccountId: string | null;
  fromIdentityId: string | null;
  attachments: ComposeDraftAttachment[];
  inReplyTo?: string;
  references?: string[];
  replyAction?: ComposeReplyKind;
  archiveSource?: { emailId: string; kind: ComposeReplyKind };
  expirationPreset: string | null;
  /** Null: secure send is off; any text (even empty): on. Never saved to a provider draft. */
  secureSendPassword: string | null;
  secureSendHint: string | null;
  providerDraftId?: string | null;
  protonDraftId: string | null;
  trackingOverride: boolean | null;
  managedSignatureId?: string | null;
  managedSignatureUserRemoved?: boolean;
  lockedToAccount?: boolean;
  scheduledSendAt?: Date | null;
}

export function emptyComposeDraft(): ComposeDraft {
  return {
    to: "",
    cc: "",
    bcc: "",
    subject: "",
    bodyHtml: "",
    bodyText: "",
    fromAccountId: null,
    fromIdentityId: null,
    attachments: [],
    expirationPreset: null,
    secureSendPassword: null,
    secureSendHint: null,
    providerDraftId: null,
    protonDraftId: null,
    trackingOverride: null,
    managedSignatureId: null,
    managedSignatureUserRemoved: false,
    scheduledSendAt: null,
  };
}

/** Whether closing the draft would lose anything the user wrote or attached. */
export function composeDraftHasContent(draft: ComposeDraft): boolean {
  const body = draft.bodyText.trim() ? draft.bodyText : draft.bodyHtml;
  return (
    [draft.to, draft.cc, draft.bcc, draft.subject, body].some((text) => text.trim() !== "") ||
    draft.attachments.length > 0
  );
}
