import { runMarkReadForRefs } from "@corvanta/core/sync/mutations/entryPoints";
import { getDatabase, hasDatabase } from "@corvanta/database/databaseSlot";

import { TOAST_DURATION_SHORT } from "../../../components/ToastStack";
import { neighbour } from "../../../stores/inbox/inboxNeighbours";
import type { InboxState } from "../../../stores/inbox/inboxState";
import { latestThreadEmailRow } from "../../../stores/inbox/selectionModel";
import { resolveEmailOwner } from "../../../stores/inbox/triage/emailOwner";
import { useInboxStore } from "../../../stores/inboxStore";
import { findNextUnread } from "../ReadingPane/findNextUnread";
import {
  focusedMailboxRole,
  resolveFocusedThreadFlagTarget,
  resolveThreadActionTargets,
  selectedMessageRefs,
  shouldUseThreadActionTargets,
  type EmailActionRef,
} from "./messageTargets";
import type { ReplyMode } from "../../../lib/reply/buildReplyDraft";
import { openReplyCompose } from "../../../lib/reply/openReply";
import { inThreadFlagOrder } from "./threadFlagOrder";

export const NO_MOVE_TARGET = 'No recent move target. Use "Move to…" once first.';
export { FORWARD_FAILED, openReplyCompose, REPLY_FAILED } from "../../../lib/reply/openReply";

const state = (): InboxState => useInboxStore.getState();

/** Withdraws the new-mail notifications of messages about to be read. */
export function withdrawNotifications(refs: readonly EmailActionRef[]): void {
  const cancel = neighbour("cancelMailNotification");
  if (!cancel) return;
  for (const ref of refs) {
    Promise.resolve()
      .then(() => cancel(ref.accountId, ref.emailId))
      .catch((error: unknown) => console.warn("[inbox-shell] withdrawing a notification failed:", error));
  }
}

/** Marks messages read or unread: one bulk change per account. */
export async function markRefsRead(refs: readonly EmailActionRef[], read: boolean): Promise<void> {
  if (refs.length === 0) return;
  if (read) withdrawNotifications(refs);
  await runMarkReadForRefs(refs, read);
}

async function runThreadOrMessages(
  threadAction: "trashThread" | "archiveThread",
  perMessage: (s: InboxState, ref: EmailActionRef) => Promise<void>,
): Promise<void> {
  const current = state();
  if (shouldUseThreadActionTargets(current)) {
    const threads = await resolveThreadActionTargets(current);
    if (threads.length > 0) {
      await Promise.all(threads.map((ref) => current[threadAction](ref.threadId, ref.accountId)));
      return;
    }
  }
  const refs = await selectedMessageRefs(current);
  await Promise.all(refs.map((ref) => perMessage(current, ref)));
}

export async function trashCommand(): Promise<void> {
  const inTrash = (await focusedMailboxRole(state())) === "trash";
  await runThreadOrMessages("trashThread", (s, ref) =>
    inTrash ? s.permanentlyDeleteEmail(ref.emailId, ref.accountId) : s.trashEmail(ref.emailId, ref.accountId),
  );
}

export async function archiveCommand(): Promise<void> {
  await runThreadOrMessages("archiveThread", (s, ref) => s.archiveEmail(ref.emailId, ref.accountId));
}

export async function toggleReadCommand(): Promise<void> {
  const current = state();
  const refs = await selectedMessageRefs(current);
  const primary = refs.find((ref) => ref.emailId === current.selectedEmailId) ?? refs[0];
  if (!primary || !hasDatabase()) return;
  const row = await getDatabase().emails.get(primary.accountId, primary.emailId);
  await markRefsRead(refs, !(row?.isRead ?? false));
}

export async function toggleStarCommand(): Promise<void> {
  const current = state();
  if (!hasDatabase()) return;
  for (const ref of await selectedMessageRefs(current)) {
    if (await getDatabase().emails.get(ref.accountId, ref.emailId))
      void current.toggleEmailStarred(ref.emailId, ref.accountId);
  }
}

export async function moveAgainCommand(): Promise<void> {
  const current = state();
  const refs = await selectedMessageRefs(current);
  const moved = await current.moveToLastTarget(refs);
  if (!moved) current.pushToast({ message: NO_MOVE_TARGET, kind: "info" });
}

const FLAG_TEXTS = {
  replyLater: { set: "Reply Later set", cleared: "Reply Later cleared", key: "reply-later-toggle" },
  pinned: { set: "Pinned", cleared: "Unpinned", key: "pinned-toggle" },
} as const;

/**
 * Sets or clears the thread focused at the press from its latest message, with
 * one replacing toast. Presses apply in order, each on the state the one
 * before it left.
 */
export function toggleThreadFlagCommand(flag: "replyLater" | "pinned"): Promise<void> {
  const atPress = state();
  return inThreadFlagOrder(() => toggleFocusedThreadFlag(atPress, flag));
}

async function toggleFocusedThreadFlag(atPress: InboxState, flag: "replyLater" | "pinned"): Promise<void> {
  const target = await resolveFocusedThreadFlagTarget(atPress);
  if (!target || !hasDatabase()) return;
  const rows = await getDatabase().emails.listByThread(target.accountId, target.threadId);
  const latest = latestThreadEmailRow(rows);
  const flagged = latest ? latest[flag] : false;
  const texts = FLAG_TEXTS[flag];
  const refs = [target];
  const current = state();
  if (flag === "replyLater") await (flagged ? current.clearReplyLater(refs) : current.flagReplyLater(refs));
  else await (flagged ? current.clearPinned(refs) : current.flagPinned(refs));
  state().pushToast({
    message: flagged ? texts.cleared : texts.set,
    kind: "info",
    durationMs: TOAST_DURATION_SHORT,
    dedupeKey: texts.key,
  });
}

/** Runs the shown toast's action (its Undo) and dismisses it. */
export function undoCommand(): void {
  const current = state();
  const toast = current.toasts[current.toasts.length - 1];
  if (!toast?.action) return;
  try {
    toast.action.onPress();
  } finally {
    current.dismissToast(toast.id);
  }
}

export async function replyCommand(kind: ReplyMode): Promise<void> {
  const current = state();
  const id = current.selectedEmailId;
  if (!id) return;
  const owner = await resolveEmailOwner(current, id);
  if (!owner) return;
  await openReplyCompose(id, owner, kind);
}

/** Focuses the next folder with unread mail after the current one, across accounts. */
export async function nextUnreadCommand(): Promise<void> {
  const current = state();
  if (!current.focusedMailboxId || !current.focusedAccountIdOfMailbox || !hasDatabase()) return;
  const all = await getDatabase().mailboxes.listAll();
  const unreadCounts: Record<string, Record<string, number>> = {};
  for (const m of all) (unreadCounts[m.accountId] ??= {})[m.id] = m.unreadCount;
  const next = findNextUnread({
    currentMailboxId: current.focusedMailboxId,
    currentAccountId: current.focusedAccountIdOfMailbox,
    mailboxes: all,
    unreadCounts,
  });
  if (next) state().setFocusedMailboxId(next.mailboxId, next.accountId);
}
