import type { Email } from "@corvanta/core/models/email";
import type { ThemeColors } from "@corvanta/ui/theme";

import type { SwipeAction } from "../../../../stores/inbox/settingsTypes";

export const ACTION_LABEL: Readonly<Record<SwipeAction, string>> = {
  archive: "Archive",
  trash: "Delete",
  snooze: "Snooze",
  star: "Star",
  read: "Read",
  unread: "Unread",
  pin: "Pin",
  junk: "Junk",
  move: "Move",
  reply: "Reply",
  none: "",
};

const ACTION_COLOR: Readonly<Record<SwipeAction, keyof ThemeColors>> = {
  archive: "success",
  trash: "danger",
  snooze: "warning",
  star: "warning",
  read: "text3",
  unread: "text3",
  pin: "accent",
  junk: "danger",
  move: "accent",
  reply: "accent",
  none: "text4",
};

/** The colour of the panel a swiped row uncovers. */
export function actionColor(action: SwipeAction, colors: Readonly<ThemeColors>): string {
  return colors[ACTION_COLOR[action]];
}

/** What a committed swipe may do; each goes through the inbox store with the message's account. */
export interface SwipeActionDeps {
  archiveEmail(id: string, accountId: string): unknown;
  trashEmail(id: string, accountId: string): unknown;
  spamEmail(id: string, accountId: string): unknown;
  setStarred(email: Email): unknown;
  setRead(email: Email, isRead: boolean): unknown;
  setPinned(email: Email): unknown;
  snooze(email: Email): unknown;
  openMovePicker(email: Email): unknown;
  openReply(email: Email): unknown;
}

export function dispatchSwipeAction(action: SwipeAction, email: Email, deps: SwipeActionDeps): void {
  switch (action) {
    case "archive":
      void deps.archiveEmail(email.id, email.accountId);
      return;
    case "trash":
      void deps.trashEmail(email.id, email.accountId);
      return;
    case "junk":
      void deps.spamEmail(email.id, email.accountId);
      return;
    case "star":
      void deps.setStarred(email);
      return;
    case "read":
      void deps.setRead(email, !email.isRead);
      return;
    case "unread":
      void deps.setRead(email, false);
      return;
    case "pin":
      void deps.setPinned(email);
      return;
    case "snooze":
      void deps.snooze(email);
      return;
    case "move":
      void deps.openMovePicker(email);
      return;
    case "reply":
      void deps.openReply(email);
      return;
    case "none":
      return;
  }
}

/** Tomorrow at 08:00 local time: when a swiped message wakes. */
export function swipeSnoozeWakeTime(now: Date): Date {
  const wake = new Date(now);
  wake.setDate(wake.getDate() + 1);
  wake.setHours(8, 0, 0, 0);
  return wake;
}
