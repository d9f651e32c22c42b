import type { Email } from "@corvanta/core/models/email";

import { useInboxStore } from "../../../../stores/inboxStore";
import { swipeSnoozeWakeTime, type SwipeActionDeps } from "./swipeActions";

const store = () => useInboxStore.getState();

/** What the folder picker needs of a mailbox. */
export interface MoveCandidate {
  id: string;
  name: string;
}

export const NO_MOVE_TARGETS =
  "No other folders on this account. Folders and labels you create in Gmail (or your provider) appear here.";

const REPLY_PREFIX = /^\s*re:/i;

/** The reply a swipe starts: to the sender (or its Reply-To), from the receiving account, kept on it. */
export function swipeReplyDraft(email: Email) {
  const to = email.replyTo[0] ?? email.from;
  return {
    to: to.name ? `${to.name} <${to.email}>` : to.email,
    subject: REPLY_PREFIX.test(email.subject) ? email.subject : `Re: ${email.subject}`,
    fromAccountId: email.accountId,
    lockedToAccount: true,
    replyAction: "reply" as const,
    ...(email.messageId
      ? { inReplyTo: email.messageId, references: [...email.references, email.messageId] }
      : {}),
  };
}

/** Folders of the message's own account that it is not already in. */
export function swipeMoveTargets(email: Email, mailboxes: readonly MoveCandidate[]): MoveCandidate[] {
  return mailboxes.filter((mailbox) => !email.mailboxIds.includes(mailbox.id));
}

export interface SwipeDepsContext {
  mailboxesOf(accountId: string): readonly MoveCandidate[];
  /** Where the gesture began, for the folder picker. */
  startPoint(): { x: number; y: number };
}

export function storeSwipeDeps(context: SwipeDepsContext): SwipeActionDeps {
  const toggleThreadPin = (email: Email) => {
    if (email.threadId === "") return;
    const target = [{ accountId: email.accountId, threadId: email.threadId }];
    return email.pinned ? store().clearPinned(target) : store().flagPinned(target);
  };
  return {
    archiveEmail: (id, accountId) => store().archiveEmail(id, accountId),
    trashEmail: (id, accountId) => store().trashEmail(id, accountId),
    spamEmail: (id, accountId) => store().spamEmail(id, accountId),
    setStarred: (email) => store().toggleEmailStarred(email.id, email.accountId),
    setRead: (email, isRead) => store().markEmailRead(email.id, isRead, email.accountId),
    setPinned: toggleThreadPin,
    snooze: (email) => store().snoozeEmails([email.id], swipeSnoozeWakeTime(new Date()), email.accountId),
    openMovePicker: (email) => {
      const { x, y } = context.startPoint();
      const targets = swipeMoveTargets(email, context.mailboxesOf(email.accountId));
      store().openContextMenu({
        x,
        y,
        items:
          targets.length > 0
            ? targets.map((mailbox) => ({
                label: mailbox.name,
                onSelect: () => void store().moveEmailToMailbox(email.id, mailbox.id, email.accountId),
              }))
            : [{ label: NO_MOVE_TARGETS, onSelect: () => undefined, disabled: true }],
      });
    },
    openReply: (email) => store().openCompose(swipeReplyDraft(email)),
  };
}
