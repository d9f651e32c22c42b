import type { Email } from "@corvanta/core/models/email";

import type { MessageListItem } from "../listItems";
import type { RowTouchTarget } from "./swipeRowId";

/** The swipe and drag target a rendered item stands for; separators and placeholders are none. */
export function rowTargetOf(item: MessageListItem): RowTouchTarget | null {
  switch (item.kind) {
    case "email":
    case "thread-child":
      return { kind: "email", emailId: item.email.id, accountId: item.email.accountId };
    case "thread":
      return { kind: "thread", threadId: item.group.threadId, accountId: item.accountId };
    default:
      return null;
  }
}

/**
 * The message a swipe acts on: the row's own message, or the thread's newest.
 * Matched on account and id together: IMAP ids repeat across the accounts
 * of a unified view.
 */
export function resolveSwipeEmail(items: readonly MessageListItem[], target: RowTouchTarget): Email | null {
  for (const item of items) {
    if (target.kind === "email" && (item.kind === "email" || item.kind === "thread-child")) {
      if (item.email.id === target.emailId && item.email.accountId === target.accountId) return item.email;
    }
    if (target.kind === "thread" && item.kind === "thread") {
      if (item.group.threadId === target.threadId && item.accountId === target.accountId)
        return item.group.latest;
    }
  }
  return null;
}
