import type { EmailRow } from "@corvanta/core/models/emailRow";

import { prepareReplyDraft } from "../../../lib/reply/openReply";
import type { ComposeDraft } from "../Compose/draft/composeDraft";
import { bodyToHtml } from "./focusAndReplyModel";

// The reply's quote opens with an empty line to type on; the typed text takes its place.
const TYPING_LINE = /^<p><br><\/p>/;

/**
 * A reply to a thread's newest message with the text typed on its card on
 * top, prepared as every reply is (hydrated, so the quote is the whole
 * message and never only its envelope; inline images resolved; from the
 * identity that received it). The inline send and the hand-over to the full
 * composer both start from this draft, so both quote the same.
 */
export async function prepareFocusReplyDraft(
  row: EmailRow,
  typedText: string,
): Promise<Partial<ComposeDraft>> {
  const draft = await prepareReplyDraft(row.id, row.accountId, "reply");
  const quoteHtml = (draft.bodyHtml ?? "").replace(TYPING_LINE, "");
  const quoteText = (draft.bodyText ?? "").replace(/^(\r?\n)+/, "");
  return {
    ...draft,
    bodyHtml: bodyToHtml(typedText) + quoteHtml,
    bodyText: `${typedText.trim()}\n\n${quoteText}`,
  };
}
