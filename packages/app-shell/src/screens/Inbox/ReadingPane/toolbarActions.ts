import { effectiveThreadingEnabled } from "../../../lib/threadGrouping";
import { findEntry } from "../../../stores/inbox/accountRegistryModel";
import type { InboxState } from "../../../stores/inbox/inboxState";
import type { ThreadAccountRef } from "../../../stores/inbox/selectionModel";
import { useInboxStore } from "../../../stores/inboxStore";
import { inThreadFlagOrder } from "../triage/threadFlagOrder";

/** The message the toolbar acts on, as much of it as the actions read. */
export interface ToolbarEmail {
  accountId: string;
  id: string;
  threadId: string;
  isRead: boolean;
  isStarred: boolean;
  replyLater: boolean;
  pinned: boolean;
}

type Targets =
  { kind: "threads"; threads: readonly ThreadAccountRef[] } | { kind: "emails"; ids: readonly string[] };

/** Whether the toolbar acts on threads: a thread is selected and the account threads its lists. */
export function isThreadMode(state: InboxState, email: ToolbarEmail): boolean {
  if (!state.selectedThreadId) return false;
  return effectiveThreadingEnabled(
    findEntry(state.accounts, email.accountId)?.account,
    state.threadingEnabled,
  );
}

/** Every selected thread (or the shown one), else every selected message (or the shown one). */
export function toolbarTargets(state: InboxState, email: ToolbarEmail): Targets {
  if (isThreadMode(state, email)) {
    const threads = state.selectedThreadRefs.length
      ? state.selectedThreadRefs
      : [
          {
            accountId: state.selectedThreadAccountId ?? email.accountId,
            threadId: state.selectedThreadId ?? "",
          },
        ];
    return { kind: "threads", threads };
  }
  return { kind: "emails", ids: state.selectedEmailIds.length ? state.selectedEmailIds : [email.id] };
}

/** The account hint goes with the shown message only; the store resolves the others. */
const hintFor = (email: ToolbarEmail, id: string) => (id === email.id ? email.accountId : null);

type EmailAction = "archiveEmail" | "trashEmail" | "spamEmail" | "notSpamEmail";
type ThreadAction = "archiveThread" | "trashThread" | "spamThread" | "notSpamThread";

function runTriage(email: ToolbarEmail, emailAction: EmailAction, threadAction: ThreadAction): void {
  const state = useInboxStore.getState();
  const targets = toolbarTargets(state, email);
  if (targets.kind === "threads") {
    for (const ref of targets.threads) void state[threadAction](ref.threadId, ref.accountId);
  } else {
    for (const id of targets.ids) void state[emailAction](id, hintFor(email, id));
  }
}

export const archive = (email: ToolbarEmail) => runTriage(email, "archiveEmail", "archiveThread");
export const spam = (email: ToolbarEmail, inSpam: boolean) =>
  inSpam ? runTriage(email, "notSpamEmail", "notSpamThread") : runTriage(email, "spamEmail", "spamThread");

/** Trash; a draft goes alone, never its whole thread. */
export function trash(email: ToolbarEmail, isDraft: boolean): void {
  if (isDraft) void useInboxStore.getState().trashEmail(email.id, email.accountId);
  else runTriage(email, "trashEmail", "trashThread");
}

/** The opposite of the shown message's star: the selected thread, or the shown message alone. */
export function toggleStar(email: ToolbarEmail): void {
  const state = useInboxStore.getState();
  if (isThreadMode(state, email) && state.selectedThreadId) {
    void state.starThread(
      state.selectedThreadId,
      !email.isStarred,
      state.selectedThreadAccountId ?? email.accountId,
    );
  } else {
    void state.toggleEmailStarred(email.id, email.accountId);
  }
}

/** The opposite of the shown message's read state, for every target. */
export function toggleRead(email: ToolbarEmail): void {
  const state = useInboxStore.getState();
  const read = !email.isRead;
  const targets = toolbarTargets(state, email);
  if (targets.kind === "threads") {
    for (const ref of targets.threads) void state.markThreadRead(ref.threadId, read, ref.accountId);
  } else {
    // The store's mark-read cancels the message's new-mail notification when marking read.
    for (const id of targets.ids) void state.markEmailRead(id, read, hintFor(email, id));
  }
}

/** Sets or clears one thread's flag, from the shown message's state. */
export function toggleThreadFlag(email: ToolbarEmail, flag: "replyLater" | "pinned"): void {
  if (!email.threadId) return;
  const state = useInboxStore.getState();
  const target = [{ accountId: email.accountId, threadId: email.threadId }];
  // In line with the keyboard's toggles, so a press never lands between another's read and write.
  void inThreadFlagOrder(() => {
    if (flag === "replyLater")
      return email.replyLater ? state.clearReplyLater(target) : state.flagReplyLater(target);
    return email.pinned ? state.clearPinned(target) : state.flagPinned(target);
  });
}

/** Moves the selected thread in thread mode, else the shown message. */
export function moveTo(email: ToolbarEmail, mailboxId: string): void {
  const state = useInboxStore.getState();
  if (isThreadMode(state, email) && state.selectedThreadId)
    void state.moveThread(
      state.selectedThreadId,
      mailboxId,
      state.selectedThreadAccountId ?? email.accountId,
    );
  else void state.moveEmailToMailbox(email.id, mailboxId, email.accountId);
}
