import type { EmailRow } from "@corvanta/core/models/emailRow";
import { hydrateEmailForReplyDraft } from "@corvanta/core/sync/hydration/replyDraftHydration";
import { getDatabase, hasDatabase } from "@corvanta/database/databaseSlot";

import { emailRowToEmail } from "../../../hooks/mailRows";
import { findEntry } from "../../../stores/inbox/accountRegistryModel";
import { useInboxStore } from "../../../stores/inboxStore";
import type { ComposeDraft } from "../Compose/draft/composeDraft";
import { buildReplyDraft } from "../triage/replyDraft";
import { bodyToHtml } from "./focusAndReplyModel";

// The reply builder opens its quote with an empty line for the cursor; here
// the typed text stands in that place.
const withoutCursorLine = (quote: { text: string; html: string }) => ({
  text: quote.text.replace(/^(\r?\n)+/, ""),
  html: quote.html.replace(/^<div><br><\/div>/, ""),
});

/**
 * A reply to a thread's newest message with the text typed on its card on
 * top: the message hydrated first (the stored body, else the provider's), so
 * the quote is the whole text and never only the envelope, from the identity
 * that received it. The inline send and the full-composer hand-over both
 * start from this draft, so both quote the same.
 */
export async function prepareFocusReplyDraft(
  row: EmailRow,
  typedText: string,
): Promise<Partial<ComposeDraft>> {
  const state = useInboxStore.getState();
  const entry = findEntry(state.accounts, row.accountId);
  const selfEmail = entry?.account.email ?? state.account?.email ?? "";
  const db = hasDatabase() ? getDatabase() : null;
  const message = await hydrateEmailForReplyDraft(emailRowToEmail(row), {
    adapter: entry?.adapter ?? null,
    ...(db ? { readBody: () => db.bodies.get(row.accountId, row.id) } : {}),
  });
  const draft = buildReplyDraft({
    source: row,
    kind: "reply",
    bodyText: message.bodyText || row.preview,
    selfEmail,
    identities: entry?.account.identities ?? [],
  });
  const quote = withoutCursorLine({ text: draft.bodyText ?? "", html: draft.bodyHtml ?? "" });
  return {
    ...draft,
    bodyHtml: bodyToHtml(typedText) + quote.html,
    bodyText: `${typedText.trim()}\n\n${quote.text}`,
  };
}
