import { useCallback, useEffect, useRef, useState } from "react";

import type { Mailbox } from "@corvanta/core/models/mailbox";

import { hitTestAccountDropIndex } from "../../../lib/accountOrder";
import { canBeginFolderReorder } from "../../../lib/dropRules";
import { hitTestFolderRowDetails } from "../../../lib/folderRowRegistry";
import { useMouseDragHandler, useMouseUpHandler } from "../../../services/nativeInput";
import { useInboxStore } from "../../../stores/inboxStore";
import { folderDropOutcome } from "./folderDrop";
import { persistSidebarAccountOrder } from "./sidebarSelection";

export const DRAG_THRESHOLD = 8;

interface PressStart {
  x: number;
  y: number;
  accountId: string | null;
  mailboxId: string | null;
  mailboxAccountId: string | null;
}

const store = () => useInboxStore.getState();

/**
 * Folder re-parenting and account reordering from the pointer reports of the
 * native input. Returns the layout version (bumped when any drag starts or
 * a sidebar drag ends, so rows re-measure) and whether the next click ends a drag.
 */
export function useSidebarDrags(mailboxes: readonly Mailbox[], displayedItemIds: readonly string[]) {
  const start = useRef<PressStart | null>(null);
  const suppressClick = useRef(false);
  const [layoutVersion, setLayoutVersion] = useState(0);
  const bump = useCallback(() => setLayoutVersion((v) => v + 1), []);
  const latest = useRef({ mailboxes, displayedItemIds });
  useEffect(() => {
    latest.current = { mailboxes, displayedItemIds };
  });
  // Message drags start in the list: the rows re-measure then too, as they may
  // have moved since they last did (another account's tree shown above them),
  // and a stale box would take the drop for the folder that was there before.
  useEffect(
    () =>
      useInboxStore.subscribe((state, previous) => {
        if (state.draggingEmailIds !== null && previous.draggingEmailIds === null) bump();
      }),
    [bump],
  );

  useMouseDragHandler((x, y) => {
    const state = store();
    if (state.draggingAccountId !== null) {
      const index = hitTestAccountDropIndex(y, latest.current.displayedItemIds);
      state.updateAccountDragPos(x, y, index ?? state.accountDropIndex);
      return;
    }
    if (state.draggingMailboxId !== null) {
      state.updateDragPosition(x, y);
      const hit = hitTestFolderRowDetails(x, y);
      if (
        hit?.mailboxId !== state.hoveredMailboxId ||
        (hit && hit.accountId !== state.hoveredMailboxAccountId)
      ) {
        state.setHoveredMailboxId(hit?.mailboxId ?? null, hit?.accountId ?? null);
      }
      return;
    }
    if (!canBeginFolderReorder(state)) return;
    if (!start.current) {
      start.current = {
        x,
        y,
        accountId: state.hoveredAccountId,
        mailboxId: state.hoveredMailboxId,
        mailboxAccountId: state.hoveredMailboxAccountId,
      };
      return;
    }
    const from = start.current;
    if (Math.abs(x - from.x) + Math.abs(y - from.y) < DRAG_THRESHOLD) return;
    start.current = null;
    if (from.accountId && latest.current.displayedItemIds.includes(from.accountId)) {
      suppressClick.current = true;
      state.startDraggingAccount(from.accountId, x, y);
      bump();
      return;
    }
    const folder = latest.current.mailboxes.find(
      (m) =>
        m.id === from.mailboxId && (from.mailboxAccountId === null || m.accountId === from.mailboxAccountId),
    );
    if (folder && folder.role === null) {
      suppressClick.current = true;
      state.startDraggingMailbox(folder.id, x, y, folder.accountId);
      bump();
    }
  });

  useMouseUpHandler((x, y) => {
    start.current = null;
    const state = store();
    if (state.draggingAccountId !== null) {
      const index = hitTestAccountDropIndex(y, latest.current.displayedItemIds) ?? state.accountDropIndex;
      if (index !== null)
        persistSidebarAccountOrder(state.draggingAccountId, index, latest.current.displayedItemIds);
      state.clearAccountDrag();
    } else if (state.draggingMailboxId !== null) {
      const dragged = latest.current.mailboxes.find(
        (m) =>
          m.id === state.draggingMailboxId &&
          (state.draggingMailboxAccountId === null || m.accountId === state.draggingMailboxAccountId),
      );
      const hovered = state.hoveredMailboxId
        ? {
            mailboxId: state.hoveredMailboxId,
            role: null,
            accountId: state.hoveredMailboxAccountId ?? undefined,
          }
        : null;
      const target = hitTestFolderRowDetails(x, y) ?? hovered;
      const outcome = dragged
        ? folderDropOutcome(dragged, target, latest.current.mailboxes)
        : { kind: "cancel" as const };
      if (outcome.kind === "cancel") state.cancelDragging();
      else state.dropOnMailbox(outcome.kind === "into" ? outcome.parentId : null);
    } else {
      return;
    }
    bump();
    // The release also clicks the row it ends on; that click belongs to the drag.
    setTimeout(() => {
      suppressClick.current = false;
    }, 0);
  });

  return { layoutVersion, bump, suppressClick };
}
