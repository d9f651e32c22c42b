import type { EmailAdapter } from "@corvanta/core/adapters/emailAdapter";
import type { Email } from "@corvanta/core/models/email";
import { sanitizeHtml } from "@corvanta/ui/html";

import type { ComposeDraft } from "../../screens/Inbox/Compose/draft/composeDraft";
import { formatAddressList, htmlBodyToText, plainTextToHtml } from "./mailText";

export type EditableDraft = Pick<
  Email,
  | "accountId"
  | "to"
  | "cc"
  | "bcc"
  | "subject"
  | "bodyHtml"
  | "bodyText"
  | "providerDraftRef"
  | "messageId"
  | "inReplyTo"
  | "references"
>;

const nonBlank = (text: string | null | undefined): text is string => !!text && text.trim() !== "";

/**
 * A saved draft reopened in compose. Its HTML may have been written by any
 * client, so it passes the display sanitiser with remote images held back;
 * the outgoing body puts their sources back. Both draft ids point at the
 * saved copy, so the next save replaces it. Attachments are not restored.
 */
export function buildEditDraftCompose(draft: EditableDraft): Partial<ComposeDraft> {
  const html = nonBlank(draft.bodyHtml)
    ? sanitizeHtml(draft.bodyHtml, { blockRemoteContent: true }).html
    : nonBlank(draft.bodyText)
      ? plainTextToHtml(draft.bodyText)
      : "";
  const result: Partial<ComposeDraft> = {
    to: formatAddressList(draft.to),
    cc: formatAddressList(draft.cc),
    bcc: formatAddressList(draft.bcc),
    subject: draft.subject,
    bodyHtml: html,
    bodyText: nonBlank(draft.bodyText) ? draft.bodyText : htmlBodyToText(draft.bodyHtml ?? ""),
    fromAccountId: draft.accountId,
    lockedToAccount: true,
    providerDraftId: draft.providerDraftRef ?? null,
    protonDraftId: draft.providerDraftRef ?? null,
  };
  if (draft.inReplyTo) result.inReplyTo = draft.inReplyTo;
  if (draft.references.length > 0) result.references = [...draft.references];
  return result;
}

export interface DraftOpeningDeps {
  adapter: EmailAdapter | null;
  /** The stored body and attachments laid over the message, else the adapter's full fetch. */
  hydrate: (message: Email, adapter: EmailAdapter | null) => Promise<Email>;
  resolveInlineImages: (message: Email) => Promise<Email>;
  openCompose: (initial: Partial<ComposeDraft>, opts: { applySignature: boolean }) => void;
}

/** Opens a saved draft for editing, its body as saved (no signature added). Throws so the caller reports it. */
export async function openDraftForEditing(message: Email, deps: DraftOpeningDeps): Promise<void> {
  const hydrated = await deps.hydrate(message, deps.adapter);
  const resolved = await deps.resolveInlineImages(hydrated);
  deps.openCompose(buildEditDraftCompose(resolved), { applySignature: false });
}
