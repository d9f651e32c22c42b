import type { EmailAdapter } from "@corvanta/core/adapters/emailAdapter";
import { parseAddressList } from "@corvanta/core/mail/addressList";
import type { Address } from "@corvanta/core/models/address";
import type { Attachment } from "@corvanta/core/models/attachment";
import type { DraftEmail } from "@corvanta/core/models/draft";

import { outgoingBodyHtml } from "../../../../lib/reply/outgoingBody";
import type { ComposeDraft, ComposeDraftAttachment, ComposeReplyKind } from "./composeDraft";
import { readUriAsBytes } from "./readUriAsBytes";

export interface BuildDraftEmailInput {
  accountId: string;
  to: string | Address[];
  cc: string | Address[];
  bcc: string | Address[];
  subject: string;
  bodyText: string;
  bodyHtml: string;
  attachments: readonly (Attachment | ComposeDraftAttachment)[];
  /** For forwarded attachments; without one they cannot be fetched. */
  adapter?: Pick<EmailAdapter, "downloadBlob"> | null;
  fromIdentityId?: string | null;
  inReplyTo?: string;
  references?: string[];
  replyAction?: ComposeReplyKind;
  archiveSource?: { emailId: string; kind: ComposeReplyKind };
  providerDraftId?: string | null;
  protonDraftId?: string | null;
  trackingOverride?: boolean | null;
  accountDefaultTrackingEnabled?: boolean | null;
  protonOptions?: { expirationPreset: string | null } | null;
  /** A password value (even empty) means the user asked for secure send. */
  secureSend?: { password: string | null; hint?: string | null } | null;
}

const asAddresses = (value: string | Address[]): Address[] =>
  typeof value === "string" ? parseAddressList(value) : value;

const isOutgoing = (item: Attachment | ComposeDraftAttachment): item is Attachment => "filename" in item;

async function resolveAttachment(
  item: ComposeDraftAttachment,
  adapter: BuildDraftEmailInput["adapter"],
): Promise<Attachment> {
  let data: Uint8Array;
  if (item.data) data = item.data;
  else if (item.uri) data = await readUriAsBytes(item.uri);
  else if (item.providerBlobId && adapter) {
    data = await adapter.downloadBlob(item.providerBlobId, item.contentType, item.name);
  } else {
    throw new Error(`Attachment "${item.name}" has neither a local URI nor a provider blob id`);
  }
  return {
    id: item.id,
    filename: item.name,
    contentType: item.contentType,
    size: item.size,
    inline: item.inline === true,
    contentId: item.contentId ?? null,
    data,
  };
}

/** The outgoing message of a draft: recipients parsed, attachment bytes read, options attached. */
export async function buildDraftEmail(input: BuildDraftEmailInput): Promise<DraftEmail> {
  const attachments = await Promise.all(
    input.attachments.map((item) =>
      isOutgoing(item) ? Promise.resolve(item) : resolveAttachment(item, input.adapter),
    ),
  );
  const draft: DraftEmail = {
    accountId: input.accountId,
    to: asAddresses(input.to),
    cc: asAddresses(input.cc),
    bcc: asAddresses(input.bcc),
    subject: input.subject,
    bodyText: input.bodyText,
    bodyHtml: input.bodyHtml,
    attachments,
  };
  if (input.inReplyTo) draft.inReplyTo = input.inReplyTo;
  if (input.references?.length) draft.references = input.references;
  if (input.replyAction) draft.replyAction = input.replyAction;
  if (input.archiveSource) draft.archiveSource = input.archiveSource;
  if (input.fromIdentityId) draft.fromIdentityId = input.fromIdentityId;
  if (input.providerDraftId) draft.providerDraftId = input.providerDraftId;
  if (input.protonDraftId) draft.protonDraftId = input.protonDraftId;
  const tracking = input.trackingOverride ?? input.accountDefaultTrackingEnabled;
  if (typeof tracking === "boolean") draft.trackingOverride = tracking;
  const preset = input.protonOptions?.expirationPreset;
  if (preset && preset !== "none") draft.protonOptions = { expirationPreset: preset };

  const password = input.secureSend?.password;
  if (typeof password === "string") {
    const hint = input.secureSend?.hint ?? "";
    if (password) draft.secureSend = hint ? { password, hint } : { password };
    // The outbox refuses a draft marked so whose secure payload is missing.
    draft.secureSendIntended = true;
    console.info(
      `[secure-send] buildDraftEmail intent=on built=${draft.secureSend !== undefined} ` +
        `passwordSet=${password !== ""} hasHint=${hint !== ""}`,
    );
  }
  return draft;
}

/**
 * The outgoing message for a compose draft, with its secure-send and expiry
 * settings; its body without the editor's markers and with held-back images restored.
 */
export function buildDraftEmailFromComposeDraft(input: {
  accountId: string;
  draft: ComposeDraft;
  adapter?: BuildDraftEmailInput["adapter"];
  /** Saved drafts never carry the secure-send password. */
  forSaving?: boolean;
}): Promise<DraftEmail> {
  const { draft } = input;
  return buildDraftEmail({
    accountId: input.accountId,
    to: draft.to,
    cc: draft.cc,
    bcc: draft.bcc,
    subject: draft.subject,
    bodyText: draft.bodyText,
    bodyHtml: outgoingBodyHtml(draft.bodyHtml),
    attachments: draft.attachments,
    adapter: input.adapter ?? null,
    fromIdentityId: draft.fromIdentityId,
    ...(draft.inReplyTo ? { inReplyTo: draft.inReplyTo } : {}),
    ...(draft.references ? { references: draft.references } : {}),
    ...(draft.replyAction ? { replyAction: draft.replyAction } : {}),
    ...(draft.archiveSource && !input.forSaving ? { archiveSource: draft.archiveSource } : {}),
    providerDraftId: draft.providerDraftId ?? null,
    protonDraftId: draft.protonDraftId,
    trackingOverride: draft.trackingOverride,
    protonOptions: input.forSaving ? null : { expirationPreset: draft.expirationPreset },
    secureSend: input.forSaving ? null : { password: draft.secureSendPassword, hint: draft.secureSendHint },
  });
}
