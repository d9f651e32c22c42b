import { providerCanPurge } from "@corvanta/core/mail/providers";

import {
  ArchiveIcon,
  EnvelopeIcon,
  FolderIcon,
  ForwardIcon,
  menuIcon,
  ReplyAllIcon,
  ReplyIcon,
  SnoozeIcon,
  SpamIcon,
  StarIcon,
  TrashIcon,
} from "../../../components/menuIcons";
import { findEntry } from "../../../stores/inbox/accountRegistryModel";
import type { InboxState } from "../../../stores/inbox/inboxState";
import type { ContextMenuEntry, ContextMenuItem } from "../../../stores/inbox/uiTypes";
import { markRefsRead, openReplyCompose } from "./mailCommands";
import type { EmailActionRef, MessageContextTarget } from "./messageTargets";

export interface MessageMenuChords {
  reply: string | null;
  replyAll: string | null;
  forward: string | null;
}

/** Snooze choices for the "Snooze…" submenu; absent until the snooze presets are available. */
export type SnoozeItemsFor = (refs: readonly EmailActionRef[]) => ContextMenuItem[];

/** Whether a permanent delete can work for any of the targets (a provider may only trash). */
export function anyTargetCanPurge(state: InboxState, refs: readonly EmailActionRef[]): boolean {
  return refs.some((ref) => {
    const provider = findEntry(state.accounts, ref.accountId)?.account.provider;
    return provider !== undefined && providerCanPurge(provider);
  });
}

const each = (refs: readonly EmailActionRef[], act: (ref: EmailActionRef) => Promise<void>) => () => {
  for (const ref of refs) {
    act(ref).catch((error: unknown) => console.warn("[inbox-shell] menu action failed:", error));
  }
};

/** The message row's menu for a resolved target. */
export function buildMessageMenu(input: {
  state: InboxState;
  target: MessageContextTarget;
  chords: MessageMenuChords;
  at: { x: number; y: number };
  snoozeItems?: SnoozeItemsFor;
}): ContextMenuEntry[] {
  const { state, target, chords, at } = input;
  const { email, targetRefs: refs, isMulti, isMultiSelection } = target;
  const n = target.targetIds.length;
  const reply = (kind: "reply" | "replyAll" | "forward") => () =>
    void openReplyCompose(email.id, email.accountId, kind);
  const submenu = (items: ContextMenuEntry[]) => () =>
    state.openContextMenu({ x: at.x + 16, y: at.y + 16, items });

  const readItems: ContextMenuItem[] = [];
  const markRead = {
    label: "Mark as read",
    icon: menuIcon(EnvelopeIcon),
    onSelect: () => void markRefsRead(refs, true),
  };
  const markUnread = {
    label: "Mark as unread",
    icon: menuIcon(EnvelopeIcon),
    onSelect: () => void markRefsRead(refs, false),
  };
  if (isMulti) readItems.push(markRead, markUnread);
  else readItems.push(email.isRead ? markUnread : markRead);

  const purge = target.focusedRole === "trash" && anyTargetCanPurge(state, refs);
  const inSpam = target.focusedRole === "spam";
  const entries: ContextMenuEntry[] = [
    {
      label: "Reply",
      icon: menuIcon(ReplyIcon),
      shortcut: chords.reply ?? undefined,
      disabled: isMultiSelection,
      onSelect: reply("reply"),
    },
    {
      label: "Reply all",
      icon: menuIcon(ReplyAllIcon),
      shortcut: chords.replyAll ?? undefined,
      disabled: isMultiSelection,
      onSelect: reply("replyAll"),
    },
    {
      label: "Forward",
      icon: menuIcon(ForwardIcon),
      shortcut: chords.forward ?? undefined,
      disabled: isMultiSelection,
      onSelect: reply("forward"),
    },
    { kind: "separator" },
    ...readItems,
    {
      label: email.isStarred ? "Unstar" : "Star",
      icon: menuIcon(StarIcon),
      disabled: isMultiSelection,
      onSelect: () => void state.toggleEmailStarred(email.id, email.accountId),
    },
    { kind: "separator" },
    {
      label: "Archive",
      icon: menuIcon(ArchiveIcon),
      shortcut: "E",
      onSelect: each(refs, (ref) => state.archiveEmail(ref.emailId, ref.accountId)),
    },
    {
      label: purge
        ? isMulti
          ? `Permanently delete ${n}`
          : "Permanently delete"
        : isMulti
          ? `Move ${n} to trash`
          : "Move to trash",
      icon: menuIcon(TrashIcon),
      shortcut: "⌫",
      destructive: true,
      onSelect: each(refs, (ref) =>
        purge
          ? state.permanentlyDeleteEmail(ref.emailId, ref.accountId)
          : state.trashEmail(ref.emailId, ref.accountId),
      ),
    },
  ];
  if (input.snoozeItems) {
    entries.push({
      label: "Snooze…",
      icon: menuIcon(SnoozeIcon),
      shortcut: "›",
      onSelect: submenu(input.snoozeItems(refs)),
    });
  }
  entries.push(
    {
      label: "Move to…",
      icon: menuIcon(FolderIcon),
      shortcut: "›",
      disabled: target.moveTargets.length === 0,
      onSelect: submenu(
        target.moveTargets.map((folder) => ({
          label: folder.name,
          icon: menuIcon(FolderIcon),
          onSelect: each(refs, (ref) => state.moveEmailToMailbox(ref.emailId, folder.id, ref.accountId)),
        })),
      ),
    },
    { kind: "separator" },
    inSpam
      ? {
          label: isMulti ? `Not spam (${n})` : "Not spam",
          icon: menuIcon(SpamIcon),
          onSelect: each(refs, (ref) => state.notSpamEmail(ref.emailId, ref.accountId)),
        }
      : {
          label: "Mark as spam",
          icon: menuIcon(SpamIcon),
          onSelect: each(refs, (ref) => state.spamEmail(ref.emailId, ref.accountId)),
        },
  );
  return entries;
}
