import type { Binding } from "./bindingTypes";

export type CommandScope = "global" | "pane.list" | "pane.reading" | "pane.sidebar" | "compose" | "search";
export type CommandCategory = "compose" | "triage" | "navigation" | "search";

export interface Command {
  /** Persistent: overrides and presets are keyed by it. */
  id: string;
  label: string;
  description?: string;
  scope: CommandScope;
  category: CommandCategory;
  /** Alternates: any of them fires the same handler. */
  defaultBindings: readonly Binding[];
  /** A locked command's binding cannot be edited. */
  locked?: boolean;
}

export const SCOPE_LABELS: Readonly<Record<CommandScope, string>> = {
  global: "Anywhere",
  "pane.list": "Message list",
  "pane.reading": "Reading pane",
  "pane.sidebar": "Sidebar",
  compose: "Composer",
  search: "Search",
};

export const CATEGORY_LABELS: Readonly<Record<CommandCategory, string>> = {
  compose: "Compose",
  triage: "Triage",
  navigation: "Navigation",
  search: "Search",
};

/** Every customisable command; within a category this order is the display order. */
export const COMMANDS: readonly Command[] = [
  {
    id: "mail.new",
    label: "New message",
    scope: "global",
    category: "compose",
    defaultBindings: [{ key: "n", cmd: true }],
  },
  {
    id: "mail.reply",
    label: "Reply",
    scope: "global",
    category: "compose",
    defaultBindings: [{ key: "r", cmd: true }, { key: "r" }],
  },
  {
    id: "mail.replyAll",
    label: "Reply to all",
    scope: "global",
    category: "compose",
    defaultBindings: [
      { key: "r", cmd: true, shift: true },
      { key: "r", shift: true },
    ],
  },
  {
    id: "mail.forward",
    label: "Forward",
    scope: "global",
    category: "compose",
    defaultBindings: [{ key: "f", cmd: true, shift: true }, { key: "f" }],
  },
  {
    id: "compose.send",
    label: "Send message",
    scope: "compose",
    category: "compose",
    defaultBindings: [{ key: "enter", cmd: true }],
    description: "Send the current draft while the compose pane is focused.",
  },
  {
    id: "mail.archive",
    label: "Archive",
    scope: "global",
    category: "triage",
    defaultBindings: [{ key: "e" }, { key: "a" }],
  },
  {
    id: "mail.trash",
    label: "Delete",
    scope: "global",
    category: "triage",
    defaultBindings: [{ key: "backspace" }],
  },
  {
    id: "mail.undo",
    label: "Undo last action",
    scope: "global",
    category: "triage",
    defaultBindings: [{ key: "z", cmd: true }],
    description: "Reverse the last triage action (delete, archive, move) while its toast is showing.",
  },
  {
    id: "mail.toggleRead",
    label: "Toggle read/unread",
    scope: "global",
    category: "triage",
    defaultBindings: [{ key: "m" }],
  },
  {
    id: "mail.toggleStar",
    label: "Toggle starred",
    scope: "global",
    category: "triage",
    defaultBindings: [{ key: "s" }],
  },
  {
    id: "mail.moveToFolderAgain",
    label: "Move to last-used folder",
    scope: "global",
    category: "triage",
    defaultBindings: [{ key: "m", cmd: true, shift: true }],
    description: "Repeat the most recent move to the last-used destination folder.",
  },
  {
    id: "mail.toggleReplyLater",
    label: "Toggle Reply Later",
    scope: "global",
    category: "triage",
    defaultBindings: [{ key: "l" }],
    description:
      'Mark / unmark the focused thread as "reply later" so it surfaces in the Reply-Later dock and Focus & Reply screen.',
  },
  {
    id: "mail.togglePinned",
    label: "Toggle Pinned",
    scope: "global",
    category: "triage",
    defaultBindings: [{ key: "b" }],
    description: "Pin / unpin the focused thread so it surfaces in the Pinned dock and the Pinned screen.",
  },
  {
    id: "list.next",
    label: "Next message",
    scope: "pane.list",
    category: "navigation",
    defaultBindings: [{ key: "down" }, { key: "j" }],
    description: "Move selection down in the message list.",
  },
  {
    id: "list.prev",
    label: "Previous message",
    scope: "pane.list",
    category: "navigation",
    defaultBindings: [{ key: "up" }, { key: "k" }, { key: "p" }],
    description: "Move selection up in the message list.",
  },
  {
    id: "list.extendNext",
    label: "Extend selection down",
    scope: "pane.list",
    category: "navigation",
    defaultBindings: [{ key: "down", shift: true }],
    description:
      "Extend the selection range to the next message below — anchored on the row that started the range, matching the Mail.app / Finder shift-click convention.",
  },
  {
    id: "list.extendPrev",
    label: "Extend selection up",
    scope: "pane.list",
    category: "navigation",
    defaultBindings: [{ key: "up", shift: true }],
    description:
      "Extend the selection range to the previous message above — anchored on the row that started the range.",
  },
  {
    id: "list.extendToTop",
    label: "Extend selection to top of list",
    scope: "pane.list",
    category: "navigation",
    defaultBindings: [{ key: "home", shift: true }],
    description:
      "Extend the selection range from the anchor to the first message in the list — Shift+Home, matching the Mail.app / Finder convention.",
  },
  {
    id: "list.extendToBottom",
    label: "Extend selection to bottom of list",
    scope: "pane.list",
    category: "navigation",
    defaultBindings: [{ key: "end", shift: true }],
    description: "Extend the selection range from the anchor to the last message in the list — Shift+End.",
  },
  {
    id: "list.selectAll",
    label: "Select all messages",
    scope: "pane.list",
    category: "navigation",
    defaultBindings: [{ key: "a", cmd: true }],
    description: "Select every message in the current list. Press again to clear the selection.",
  },
  {
    id: "mail.nextUnread",
    label: "Next unread",
    scope: "global",
    category: "navigation",
    defaultBindings: [{ key: "n" }],
    description:
      "Jump to the next unread message — walks into subfolders and other accounts if current mailbox is empty.",
  },
  {
    id: "app.quickFilterBar",
    label: "Toggle Quick Filter Bar",
    scope: "global",
    category: "navigation",
    defaultBindings: [{ key: "k", cmd: true, shift: true }],
  },
  {
    id: "calendar.jumpToDate",
    label: "Jump to date",
    scope: "global",
    category: "navigation",
    defaultBindings: [{ key: "g", cmd: true }],
    description:
      'Open the calendar Jump to Date input. Accepts ISO dates ("2026-05-04"), short forms ("May 4"), or relative offsets ("+7d", "next thu") once the NL parser ships.',
  },
  {
    id: "app.commandPalette",
    label: "Open Command Palette",
    scope: "global",
    category: "navigation",
    defaultBindings: [{ key: "k", cmd: true }],
    description:
      "Fuzzy-search every command, account, mailbox, and saved action. The keyboard-first surface that replaces hunting for buttons.",
  },
  {
    id: "reading.scrollDown",
    label: "Scroll down",
    scope: "pane.reading",
    category: "navigation",
    defaultBindings: [{ key: "down" }],
    description: "Scroll the reading pane content down.",
  },
  {
    id: "reading.scrollUp",
    label: "Scroll up",
    scope: "pane.reading",
    category: "navigation",
    defaultBindings: [{ key: "up" }],
    description: "Scroll the reading pane content up.",
  },
  {
    id: "mail.viewSource",
    label: "View Source",
    scope: "pane.reading",
    category: "navigation",
    defaultBindings: [{ key: "u", cmd: true, alt: true }],
    description: "Show the raw RFC822 source of the selected message.",
  },
  {
    id: "thread.nextMessage",
    label: "Next message in thread",
    scope: "pane.reading",
    category: "navigation",
    defaultBindings: [{ key: "j" }],
    description: "Move keyboard focus to the next message in the open thread.",
  },
  {
    id: "thread.prevMessage",
    label: "Previous message in thread",
    scope: "pane.reading",
    category: "navigation",
    defaultBindings: [{ key: "k" }],
    description: "Move keyboard focus to the previous message in the open thread.",
  },
  {
    id: "thread.toggleExpand",
    label: "Expand or collapse focused message",
    scope: "pane.reading",
    category: "navigation",
    defaultBindings: [{ key: "enter" }, { key: "space" }],
    description: "Toggle the focused thread message between expanded and collapsed.",
  },
  {
    id: "search.focus",
    label: "Focus search",
    scope: "global",
    category: "search",
    defaultBindings: [{ key: "f", cmd: true }, { key: "/" }],
    description: "Focus the search bar.",
  },
  {
    id: "search.toggleScope",
    label: "Toggle search scope",
    scope: "global",
    category: "search",
    defaultBindings: [{ key: "k", cmd: true, alt: true }],
    description: "Toggle between searching all accounts and the focused account.",
  },
  {
    id: "search.clear",
    label: "Clear search",
    scope: "search",
    category: "search",
    defaultBindings: [{ key: "escape" }],
    description: "Clear the current search query and dismiss results.",
  },
];

const BY_ID = new Map(COMMANDS.map((command) => [command.id, command]));

export function getCommand(id: string): Command | undefined {
  return BY_ID.get(id);
}
