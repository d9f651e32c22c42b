import type { DraftEmail } from "@corvanta/core/models/draft";

import type { ToastInput } from "../stores/inbox/uiTypes";

export interface AutoArchiveDeps {
  settings(): { autoArchiveAfterReply: boolean; autoArchiveAfterForward: boolean };
  /** The store's durable archive action. */
  archive(accountId: string, emailId: string): Promise<void>;
  /** The account's inbox, or null when it has none. */
  inboxOf(accountId: string): string | null;
  /** A new move of the message back to `inboxId`. */
  moveToMailbox(accountId: string, emailId: string, inboxId: string): Promise<void>;
  isForeground(): boolean;
  pushToast(toast: ToastInput): void;
}

const UNDO_TOAST_MS = 4_000;

/** After a reply or forward goes out: archives the message it answered, when the user's setting asks for it. */
export async function autoArchiveAfterSend(
  accountId: string,
  draft: DraftEmail,
  deps: AutoArchiveDeps,
): Promise<void> {
  const source = draft.archiveSource;
  if (!source) return;
  const settings = deps.settings();
  const wanted = source.kind === "reply" ? settings.autoArchiveAfterReply : settings.autoArchiveAfterForward;
  if (!wanted) return;
  try {
    await deps.archive(accountId, source.emailId);
  } catch (error) {
    console.warn("[autoArchiveAfterSend] archive failed:", error);
    return;
  }
  if (!deps.isForeground()) return;
  deps.pushToast({
    kind: "info",
    message: "Archived",
    durationMs: UNDO_TOAST_MS,
    dedupeKey: "archive",
    action: {
      label: "Undo",
      onPress: () => {
        const inbox = deps.inboxOf(accountId);
        if (inbox === null) return;
        deps.moveToMailbox(accountId, source.emailId, inbox).catch((error: unknown) => {
          console.warn("[autoArchiveAfterSend] undo failed:", error);
        });
      },
    },
  });
}
