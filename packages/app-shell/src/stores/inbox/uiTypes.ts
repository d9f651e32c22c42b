import type { AfterTriageBehavior, ReadingPanePosition } from "./settingsTypes";

export type SettingsSection =
  | "corvanta-account"
  | "accounts"
  | "general"
  | "appearance"
  | "privacy"
  | "security"
  | "offline"
  | "notifications"
  | "scheduling"
  | "inbox"
  | "calendar"
  | "composer"
  | "templates"
  | "integrations"
  | "accessibility"
  | "swipes"
  | "shortcuts"
  | "search"
  | "support"
  | "help";

export interface Point {
  x: number;
  y: number;
}

/** An attachment as the reading pane hands it around. */
export interface AttachmentRef {
  accountId: string;
  emailId: string;
  attachment: unknown;
}

export interface EmailDragFront {
  id: string;
  fromName: string;
  fromEmail: string;
  subject: string;
  receivedAtMs: number;
  isRead: boolean;
}

export type DropValidity = "valid" | "invalid";

export interface EmailDropEvent {
  outcome: "commit" | "cancel";
  sourceAccountId: string;
  targetMailboxId: string | null;
  targetCenter: Point | null;
  sourceCenter: Point | null;
  droppedIds: readonly string[];
  ts: number;
}

export interface ContextMenuItem {
  kind?: "item";
  label: string;
  onSelect: () => void;
  destructive?: boolean;
  disabled?: boolean;
  icon?: (color: string) => unknown;
  /** Display text only. */
  shortcut?: string;
  checked?: boolean;
}

export interface ContextMenuSeparator {
  kind: "separator";
}

export type ContextMenuEntry = ContextMenuItem | ContextMenuSeparator;

export interface ContextMenuState {
  x: number;
  y: number;
  items: readonly ContextMenuEntry[];
}

export interface PromptDialogState {
  title: string;
  label: string;
  initialValue: string;
  submitLabel?: string;
  onSubmit: (value: string) => void;
}

export interface LinkConfirmState {
  href: string;
  visibleText: string;
  warning: string | null;
}

export type ToastKind = "error" | "info" | "success";

export interface ToastState {
  id: string;
  message: string;
  kind: ToastKind;
  durationMs: number;
  action?: { label: string; onPress: () => void };
  dedupeKey?: string;
  count?: number;
}

export interface ToastInput {
  message: string;
  kind?: ToastKind;
  durationMs?: number;
  action?: { label: string; onPress: () => void };
  dedupeKey?: string;
  /** The coalesced toast's text for a count of repeats. */
  pluralize?: (count: number) => string;
}

export interface UiFields {
  hoveredMailboxId: string | null;
  hoveredMailboxAccountId: string | null;
  hoveredAccountId: string | null;
  hoveredEmailId: string | null;
  hoveredEmailAccountId: string | null;
  hoveredThreadId: string | null;
  hoveredThreadAccountId: string | null;
  hoveredAttachment: AttachmentRef | null;
  draggingMailboxId: string | null;
  /** The dragged folder's account: folder ids repeat across accounts. */
  draggingMailboxAccountId: string | null;
  dragPosition: Point | null;
  draggingEmailIds: readonly string[] | null;
  draggingEmailSourceAccountId: string | null;
  draggingEmailStartPosition: Point | null;
  draggingEmailFront: EmailDragFront | null;
  draggingEmailTargetValidity: DropValidity | null;
  lastEmailDropEvent: EmailDropEvent | null;
  showAddAccount: boolean;
  showSettings: boolean;
  settingsSection: SettingsSection;
  pendingLinkConfirm: LinkConfirmState | null;
  attachmentPreview: AttachmentRef | null;
  contextMenu: ContextMenuState | null;
  prompt: PromptDialogState | null;
  toasts: readonly ToastState[];
  /** A message's hidden key (`hiddenEmailKey`: account and id) → when it was hidden from the folder lists. */
  foldersHiddenEmailIds: ReadonlyMap<string, number>;
  sidebarWidth: number;
  messageListWidth: number;
  readingPanePosition: ReadingPanePosition;
  readingPaneHeight: number;
  listOnlyReaderOpen: boolean;
  afterTriage: AfterTriageBehavior;
  mobileUnifiedInbox: boolean;
  mobileFocusedMailboxId: string | null;
}
