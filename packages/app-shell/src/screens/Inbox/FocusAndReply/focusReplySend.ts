import type { EmailRow } from "@corvanta/core/models/emailRow";

import { useInboxStore } from "../../../stores/inboxStore";
import { prepareFocusReplyDraft } from "./focusReplyDraft";

export type FocusReplyOutcome = { ok: true } | { ok: false; error: string };

export const REPLY_NOT_PREPARED = "Couldn’t prepare this reply. Try again.";
const REPLY_NOT_QUEUED = "The reply wasn’t sent.";

/**
 * Sends the typed reply through compose at once. It counts as sent only once
 * compose handed it to the outbox (its session is cleared); otherwise the
 * compose error comes back so the card can keep the text and show why.
 */
export async function sendFocusReply(row: EmailRow, typedText: string): Promise<FocusReplyOutcome> {
  let draft;
  try {
    draft = await prepareFocusReplyDraft(row, typedText);
  } catch (error) {
    console.warn("[focus-and-reply] preparing the reply failed:", error);
    return { ok: false, error: REPLY_NOT_PREPARED };
  }
  const store = useInboxStore.getState();
  store.openCompose(draft, { applySignature: true });
  await useInboxStore.getState().sendCompose();
  const left = useInboxStore.getState().compose;
  if (left === null) return { ok: true };
  return { ok: false, error: left.error ?? REPLY_NOT_QUEUED };
}
