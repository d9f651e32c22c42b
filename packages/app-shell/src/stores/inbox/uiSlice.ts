import { getFolderRowCenter } from "../../lib/folderRowRegistry";
import { haptics } from "../../services/haptics";
import { getDropActions } from "./dropActions";
import type { InboxSliceCreator } from "./sliceTypes";
import { newToastId, nextToasts } from "./toasts";
import type {
  AttachmentRef,
  ContextMenuState,
  DropValidity,
  EmailDragFront,
  LinkConfirmState,
  Point,
  PromptDialogState,
  SettingsSection,
  ToastInput,
  UiFields,
} from "./uiTypes";
import type { AfterTriageBehavior, ReadingPanePosition } from "./settingsTypes";

export const MIN_SIDEBAR_WIDTH = 200;
export const MIN_READING_PANE_HEIGHT = 160;

export interface UiActions {
  setHoveredMailboxId(id: string | null, accountId?: string | null): void;
  setHoveredEmailId(id: string | null, accountId?: string | null): void;
  setHoveredThreadId(id: string | null, accountId?: string | null): void;
  setHoveredAccountId(id: string | null): void;
  setHoveredAttachment(value: AttachmentRef | null): void;
  startDraggingMailbox(id: string, x: number, y: number, accountId?: string | null): void;
  updateDragPosition(x: number, y: number): void;
  cancelDragging(): void;
  dropOnMailbox(targetId: string | null): void;
  startDraggingEmails(
    ids: readonly string[],
    sourceAccountId: string,
    front: EmailDragFront,
    x: number,
    y: number,
  ): void;
  setDraggingEmailTargetValidity(validity: DropValidity | null): void;
  updateEmailDragPosition(x: number, y: number): void;
  cancelDraggingEmails(): void;
  dropEmailsOnMailbox(targetMailboxId: string | null): Promise<void>;
  setShowAddAccount(show: boolean): void;
  setShowSettings(show: boolean): void;
  setSettingsSection(section: SettingsSection): void;
  /** Shows the settings window, on `section` when given, else where it was last left. */
  openSettings(section?: SettingsSection): void;
  openLinkConfirm(payload: LinkConfirmState): void;
  dismissLinkConfirm(): void;
  openAttachmentPreview(accountId: string, emailId: string, attachment: unknown): void;
  closeAttachmentPreview(): void;
  openContextMenu(state: ContextMenuState): void;
  closeContextMenu(): void;
  openPrompt(state: PromptDialogState): void;
  closePrompt(): void;
  pushToast(toast: ToastInput): string;
  dismissToast(id: string): void;
  hideEmailIdsFromFolders(ids: readonly string[]): void;
  releaseHiddenEmailIds(ids: readonly string[]): void;
  setSidebarWidth(width: number): void;
  setMessageListWidth(width: number): void;
  setReadingPanePosition(position: ReadingPanePosition): void;
  setReadingPaneHeight(height: number): void;
  setListOnlyReaderOpen(open: boolean): void;
  setAfterTriage(behavior: AfterTriageBehavior): void;
  setMobileUnifiedInbox(on: boolean): void;
  setMobileFocusedMailboxId(id: string | null): void;
}

export type UiSlice = UiFields & UiActions;

export const INITIAL_UI: Readonly<UiFields> = {
  hoveredMailboxId: null,
  hoveredMailboxAccountId: null,
  hoveredAccountId: null,
  hoveredEmailId: null,
  hoveredEmailAccountId: null,
  hoveredThreadId: null,
  hoveredThreadAccountId: null,
  hoveredAttachment: null,
  draggingMailboxId: null,
  draggingMailboxAccountId: null,
  dragPosition: null,
  draggingEmailIds: null,
  draggingEmailSourceAccountId: null,
  draggingEmailStartPosition: null,
  draggingEmailFront: null,
  draggingEmailTargetValidity: null,
  lastEmailDropEvent: null,
  showAddAccount: false,
  showSettings: false,
  settingsSection: "accounts",
  pendingLinkConfirm: null,
  attachmentPreview: null,
  contextMenu: null,
  prompt: null,
  toasts: [],
  foldersHiddenEmailIds: new Map(),
  sidebarWidth: 240,
  messageListWidth: 340,
  readingPanePosition: "right",
  readingPaneHeight: 0,
  listOnlyReaderOpen: false,
  afterTriage: "next",
  mobileUnifiedInbox: false,
  mobileFocusedMailboxId: null,
};

const CLEARED_HOVERS = {
  hoveredMailboxId: null,
  hoveredMailboxAccountId: null,
  hoveredEmailId: null,
  hoveredEmailAccountId: null,
  hoveredThreadId: null,
  hoveredThreadAccountId: null,
} as const;

const CLEARED_EMAIL_DRAG = {
  draggingEmailIds: null,
  draggingEmailSourceAccountId: null,
  draggingEmailStartPosition: null,
  draggingEmailFront: null,
  draggingEmailTargetValidity: null,
  dragPosition: null,
} as const;

export const createUiSlice: InboxSliceCreator<UiSlice> = (set, get) => {
  /** Where the dragged cards started, else where the pointer last was. */
  const sourceCenter = (): Point | null => get().draggingEmailStartPosition ?? get().dragPosition;

  async function dropCommits(ids: readonly string[] | null, accountId: string | null, target: string | null) {
    const actions = getDropActions();
    if (!ids?.length || !accountId || !target || !actions) return false;
    try {
      const mailbox = await actions.readMailbox(accountId, target);
      return (
        mailbox !== null &&
        mailbox.accountId === accountId &&
        (mailbox.role === null || mailbox.role === "inbox")
      );
    } catch {
      return false;
    }
  }

  return {
    ...INITIAL_UI,
    setHoveredMailboxId: (id, accountId = null) =>
      set({ hoveredMailboxId: id, ...(id !== null ? { hoveredMailboxAccountId: accountId } : {}) }),
    setHoveredEmailId: (id, accountId = null) => {
      const state = get();
      const owner = id !== null ? accountId : state.hoveredEmailAccountId;
      if (state.hoveredEmailId === id && state.hoveredEmailAccountId === owner) return;
      set({ hoveredEmailId: id, hoveredEmailAccountId: owner });
    },
    setHoveredThreadId: (id, accountId = null) => {
      const state = get();
      const owner = id !== null ? accountId : state.hoveredThreadAccountId;
      if (state.hoveredThreadId === id && state.hoveredThreadAccountId === owner) return;
      set({ hoveredThreadId: id, hoveredThreadAccountId: owner });
    },
    setHoveredAccountId: (id) => set({ hoveredAccountId: id }),
    setHoveredAttachment: (value) => set({ hoveredAttachment: value }),
    startDraggingMailbox: (id, x, y, accountId = null) =>
      set({ draggingMailboxId: id, draggingMailboxAccountId: accountId, dragPosition: { x, y } }),
    updateDragPosition: (x, y) => set({ dragPosition: { x, y } }),
    cancelDragging: () =>
      set({ draggingMailboxId: null, draggingMailboxAccountId: null, dragPosition: null }),
    dropOnMailbox: (targetId) => {
      const { draggingMailboxId: dragged, draggingMailboxAccountId: owner } = get();
      set({ draggingMailboxId: null, draggingMailboxAccountId: null, dragPosition: null });
      if (dragged === null || dragged === targetId) return;
      getDropActions()
        ?.moveMailboxToParent(dragged, targetId, owner)
        .catch((error: unknown) => console.warn("[drag] folder move failed:", error));
    },
    startDraggingEmails: (ids, sourceAccountId, front, x, y) => {
      const state = get();
      if (state.draggingMailboxId !== null || state.draggingEmailIds !== null || ids.length === 0) return;
      set({
        ...CLEARED_HOVERS,
        draggingEmailIds: [...ids],
        draggingEmailSourceAccountId: sourceAccountId,
        draggingEmailFront: front,
        draggingEmailTargetValidity: null,
        dragPosition: { x, y },
        draggingEmailStartPosition: { x, y },
      });
    },
    setDraggingEmailTargetValidity: (validity) => set({ draggingEmailTargetValidity: validity }),
    updateEmailDragPosition: (x, y) => set({ dragPosition: { x, y } }),
    cancelDraggingEmails: () => {
      const { draggingEmailIds: ids, draggingEmailSourceAccountId: accountId } = get();
      const origin = sourceCenter();
      set({
        ...CLEARED_HOVERS,
        ...CLEARED_EMAIL_DRAG,
        ...(ids?.length && accountId
          ? {
              lastEmailDropEvent: {
                outcome: "cancel",
                sourceAccountId: accountId,
                targetMailboxId: null,
                targetCenter: null,
                sourceCenter: origin,
                droppedIds: ids,
                ts: Date.now(),
              },
            }
          : {}),
      });
    },
    dropEmailsOnMailbox: async (target) => {
      set(CLEARED_HOVERS);
      const { draggingEmailIds: ids, draggingEmailSourceAccountId: accountId } = get();
      const origin = sourceCenter();
      const commit = await dropCommits(ids, accountId, target);
      const targetCenter = commit && target && accountId ? getFolderRowCenter(target, accountId) : null;
      set({
        ...CLEARED_EMAIL_DRAG,
        lastEmailDropEvent:
          ids?.length && accountId
            ? {
                outcome: commit ? "commit" : "cancel",
                sourceAccountId: accountId,
                targetMailboxId: commit ? target : null,
                targetCenter,
                sourceCenter: origin,
                droppedIds: ids,
                ts: Date.now(),
              }
            : null,
      });
      const actions = getDropActions();
      if (!commit || !ids || !accountId || !target || !actions) return;
      haptics("success");
      for (const id of ids) {
        try {
          await actions.moveEmailToMailbox(id, target, accountId);
        } catch (error) {
          console.warn("[drag] message move failed:", error);
        }
      }
    },
    setShowAddAccount: (show) => set({ showAddAccount: show }),
    setShowSettings: (show) => set({ showSettings: show }),
    setSettingsSection: (section) => set({ settingsSection: section }),
    openSettings: (section) =>
      set(section === undefined ? { showSettings: true } : { showSettings: true, settingsSection: section }),
    openLinkConfirm: (payload) => set({ pendingLinkConfirm: payload }),
    dismissLinkConfirm: () => set({ pendingLinkConfirm: null }),
    openAttachmentPreview: (accountId, emailId, attachment) =>
      set({ attachmentPreview: { accountId, emailId, attachment } }),
    closeAttachmentPreview: () => set({ attachmentPreview: null }),
    openContextMenu: (state) => set({ contextMenu: state }),
    closeContextMenu: () => set({ contextMenu: null }),
    openPrompt: (state) => set({ prompt: state }),
    closePrompt: () => set({ prompt: null }),
    pushToast: (toast) => {
      const id = newToastId();
      const toasts = nextToasts(get().toasts[0], toast, id);
      if (toasts) set({ toasts });
      return id;
    },
    dismissToast: (id) => {
      const toasts = get().toasts;
      if (toasts.some((toast) => toast.id === id)) set({ toasts: toasts.filter((toast) => toast.id !== id) });
    },
    hideEmailIdsFromFolders: (ids) => {
      if (ids.length === 0) return;
      const hidden = new Map(get().foldersHiddenEmailIds);
      const now = Date.now();
      for (const id of ids) hidden.set(id, now);
      set({ foldersHiddenEmailIds: hidden });
    },
    releaseHiddenEmailIds: (ids) => {
      const current = get().foldersHiddenEmailIds;
      if (!ids.some((id) => current.has(id))) return;
      const hidden = new Map(current);
      for (const id of ids) hidden.delete(id);
      set({ foldersHiddenEmailIds: hidden });
    },
    setSidebarWidth: (width) => set({ sidebarWidth: Math.max(MIN_SIDEBAR_WIDTH, Math.round(width)) }),
    setMessageListWidth: (width) => set({ messageListWidth: Math.round(width) }),
    setReadingPanePosition: (position) => set({ readingPanePosition: position, listOnlyReaderOpen: false }),
    setReadingPaneHeight: (height) =>
      set({ readingPaneHeight: Math.max(MIN_READING_PANE_HEIGHT, Math.round(height)) }),
    setListOnlyReaderOpen: (open) => set({ listOnlyReaderOpen: open }),
    setAfterTriage: (behavior) => set({ afterTriage: behavior }),
    setMobileUnifiedInbox: (on) => set({ mobileUnifiedInbox: on }),
    setMobileFocusedMailboxId: (id) => set({ mobileFocusedMailboxId: id }),
  };
};
