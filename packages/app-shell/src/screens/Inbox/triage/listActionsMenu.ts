import type { InboxState } from "../../../stores/inbox/inboxState";
import type { ContextMenuEntry } from "../../../stores/inbox/uiTypes";
import { useInboxStore } from "../../../stores/inboxStore";
import { markRefsRead } from "./mailCommands";
import { markAllInViewRead } from "./markAllRead";
import { anyTargetCanPurge } from "./messageMenu";
import { resolveMessageContextTarget, type MessageContextTarget } from "./messageTargets";

export interface ListActionsView {
  allSelected: boolean;
  anySelectable: boolean;
  anySelected: boolean;
  anyVisibleUnread: boolean;
  selectAll: () => void;
  clearSelection: () => void;
}

const run = (task: () => Promise<unknown>) => () => {
  task().catch((error: unknown) => console.warn("[message-list] list action failed:", error));
};

/** The list header's actions: read state, selection, and triage of the selection. */
export function buildListActionsMenu(
  state: InboxState,
  target: MessageContextTarget | null,
  view: ListActionsView,
  at: { x: number; y: number },
): ContextMenuEntry[] {
  const refs = target?.targetRefs ?? [];
  const n = refs.length;
  const several = n > 1;
  const hasSelection = target !== null && n > 0;
  const purge = target?.focusedRole === "trash" && anyTargetCanPurge(state, refs);
  const perRef = (act: (ref: (typeof refs)[number]) => Promise<void>) =>
    run(() => Promise.all(refs.map(act)));
  const readEntry: ContextMenuEntry = hasSelection
    ? { label: several ? `Mark ${n} as read` : "Mark as read", onSelect: run(() => markRefsRead(refs, true)) }
    : {
        label: "Mark all as read",
        disabled: !view.anyVisibleUnread,
        onSelect: run(() => markAllInViewRead(state)),
      };
  return [
    readEntry,
    { kind: "separator" },
    { label: "Select all", disabled: view.allSelected || !view.anySelectable, onSelect: view.selectAll },
    { label: "Clear selection", disabled: !view.anySelected, onSelect: view.clearSelection },
    { kind: "separator" },
    {
      label: several ? `Archive ${n}` : "Archive",
      disabled: !hasSelection,
      onSelect: perRef((ref) => state.archiveEmail(ref.emailId, ref.accountId)),
    },
    {
      label: "Move to…",
      shortcut: "›",
      disabled: !hasSelection || (target?.moveTargets.length ?? 0) === 0,
      onSelect: () =>
        state.openContextMenu({
          x: at.x + 16,
          y: at.y + 16,
          items: (target?.moveTargets ?? []).map((folder) => ({
            label: folder.name,
            onSelect: perRef((ref) => state.moveEmailToMailbox(ref.emailId, folder.id, ref.accountId)),
          })),
        }),
    },
    purge
      ? {
          label: several ? `Permanently delete ${n}` : "Permanently delete",
          destructive: true,
          disabled: !hasSelection,
          onSelect: perRef((ref) => state.permanentlyDeleteEmail(ref.emailId, ref.accountId)),
        }
      : {
          label: several ? `Trash ${n}` : "Trash",
          destructive: true,
          disabled: !hasSelection,
          onSelect: perRef((ref) => state.trashEmail(ref.emailId, ref.accountId)),
        },
  ];
}

/** Opens the actions menu 4 pixels below the header's button. */
export async function openListActionsMenu(anchor: { left: number; bottom: number }, view: ListActionsView) {
  const state = useInboxStore.getState();
  const hasSelection =
    state.selectedEmailIds.length > 0 ||
    state.selectedThreadRefs.length > 0 ||
    state.selectedEmailId !== null;
  const target = hasSelection ? await resolveMessageContextTarget(state, { ignoreHover: true }) : null;
  const at = { x: anchor.left, y: anchor.bottom + 4 };
  useInboxStore.getState().openContextMenu({ ...at, items: buildListActionsMenu(state, target, view, at) });
}
