import type { Email } from "@corvanta/core/models/email";

import type { InboxState } from "../../../../stores/inbox/inboxState";
import type { EmailDragFront } from "../../../../stores/inbox/uiTypes";
import type { MessageListItem } from "../listItems";

/** Pointer travel (horizontal plus vertical) before a press becomes a message drag. */
export const MESSAGE_DRAG_THRESHOLD_PX = 8;

export type DragSource =
  | { kind: "thread"; accountId: string; threadId: string }
  | { kind: "email"; accountId: string; emailId: string };

/** The hovered row a press began on: a thread row first, else a message row; both with their account. */
export function hoveredDragSource(state: InboxState): DragSource | null {
  if (state.hoveredThreadId && state.hoveredThreadAccountId)
    return { kind: "thread", accountId: state.hoveredThreadAccountId, threadId: state.hoveredThreadId };
  if (state.hoveredEmailId && state.hoveredEmailAccountId)
    return { kind: "email", accountId: state.hoveredEmailAccountId, emailId: state.hoveredEmailId };
  return null;
}

export const dragFrontOf = (email: Email): EmailDragFront => ({
  id: email.id,
  fromName: email.from.name ?? "",
  fromEmail: email.from.email,
  subject: email.subject,
  receivedAtMs: email.receivedAt.getTime(),
  isRead: email.isRead,
});

export interface DragPlan {
  accountId: string;
  ids: string[];
  front: EmailDragFront;
  /** Threads whose stored members replace `ids` once read. */
  threadIds: string[];
  /** Selection to apply before the drag starts, when the grabbed row was not selected. */
  select?: () => void;
}

export interface DragSelection {
  selectThread(accountId: string, threadId: string): void;
  setSelectedEmailId(id: string): void;
}

/**
 * What a drag from `source` carries: a thread drags the selected threads of
 * its own account when it is among them, else itself; a message drags the
 * multi-selection when it is in it, else itself. Rows of other accounts never
 * come along: their ids mean nothing to this account's folders.
 */
export function planMessageDrag(
  source: DragSource,
  items: readonly MessageListItem[],
  state: InboxState,
  selection: DragSelection,
): DragPlan | null {
  if (source.kind === "thread") {
    const threadItems = items.filter(
      (item): item is Extract<MessageListItem, { kind: "thread" }> =>
        item.kind === "thread" && item.accountId === source.accountId,
    );
    const grabbed = threadItems.find((item) => item.group.threadId === source.threadId);
    if (!grabbed) return null;
    const selectedHere = state.selectedThreadRefs
      .filter((ref) => ref.accountId === source.accountId)
      .map((ref) => ref.threadId);
    const inSelection = selectedHere.includes(source.threadId);
    const threadIds = inSelection ? selectedHere : [source.threadId];
    const ids = threadItems
      .filter((item) => threadIds.includes(item.group.threadId))
      .flatMap((item) => item.group.emails.map((email) => email.id));
    return {
      accountId: source.accountId,
      ids,
      front: dragFrontOf(grabbed.group.latest),
      threadIds,
      ...(inSelection ? {} : { select: () => selection.selectThread(source.accountId, source.threadId) }),
    };
  }
  const email = items.flatMap((item) =>
    (item.kind === "email" || item.kind === "thread-child") &&
    item.email.id === source.emailId &&
    item.email.accountId === source.accountId
      ? [item.email]
      : [],
  )[0];
  if (!email) return null;
  const selected = state.selectedEmailIds.includes(email.id);
  return {
    accountId: source.accountId,
    ids: selected && state.selectedEmailIds.length > 0 ? [...state.selectedEmailIds] : [email.id],
    front: dragFrontOf(email),
    threadIds: [],
    ...(selected ? {} : { select: () => selection.setSelectedEmailId(email.id) }),
  };
}
