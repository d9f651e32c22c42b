import type { EmailRow } from "@corvanta/core/models/emailRow";

import { prepareFocusReplyDraft } from "../../screens/Inbox/FocusAndReply/focusReplyDraft";
import { useInboxStore } from "../../stores/inboxStore";

export const PROMOTE_FAILED = "Couldn’t open the full composer for this reply.";

/**
 * Moves a reply typed on a Focus & Reply card into the full composer and
 * returns to the inbox. On a failure the screen stays, with the text typed.
 */
export async function promoteFocusReply(
  row: EmailRow,
  typedText: string,
  backToInbox: () => void,
): Promise<void> {
  try {
    const draft = await prepareFocusReplyDraft(row, typedText);
    useInboxStore.getState().openCompose(draft, { applySignature: true });
    backToInbox();
  } catch (error) {
    console.warn("[inbox-shell] focus-and-reply promote failed:", error);
    useInboxStore.getState().pushToast({ message: PROMOTE_FAILED, kind: "error" });
  }
}
