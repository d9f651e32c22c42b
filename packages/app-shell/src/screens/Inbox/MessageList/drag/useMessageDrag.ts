import { useEffect, useRef } from "react";

import type { Mailbox } from "@corvanta/core/models/mailbox";

import { allStoredInAccount, storedThreadMemberIds } from "../../../../hooks/emailDragLookups";
import { isValidEmailDropTarget } from "../../../../lib/dropRules";
import {
  getFolderRowMeta,
  hitTestFolderRowDetails,
  type FolderRowHit,
} from "../../../../lib/folderRowRegistry";
import { haptics } from "../../../../services/haptics";
import { useMouseDragHandler, useMouseUpHandler } from "../../../../services/nativeInput";
import { useInboxStore } from "../../../../stores/inboxStore";
import type { MessageListItem } from "../listItems";
import {
  hoveredDragSource,
  MESSAGE_DRAG_THRESHOLD_PX,
  planMessageDrag,
  type DragSource,
} from "./messageDragSource";

const store = () => useInboxStore.getState();

interface Press {
  x: number;
  y: number;
  /** Null: the press began on no row and is ignored until the button is released. */
  source: DragSource | null;
}

/** A folder row takes the drop when it is the source account's inbox or one of its own folders. */
function acceptsDrop(hit: FolderRowHit, sourceAccountId: string): boolean {
  // The registry keeps roles as plain text; an unknown role is simply not one that accepts.
  const role = (hit.role ?? null) as Mailbox["role"];
  return isValidEmailDropTarget({ accountId: hit.accountId ?? "", role }, sourceAccountId);
}

function trackDrag(x: number, y: number): void {
  const state = store();
  state.updateEmailDragPosition(x, y);
  const hit = hitTestFolderRowDetails(x, y);
  state.setHoveredMailboxId(hit?.mailboxId ?? null, hit?.accountId ?? null);
  const source = state.draggingEmailSourceAccountId ?? "";
  const validity = hit ? (acceptsDrop(hit, source) ? "valid" : "invalid") : null;
  if (validity !== state.draggingEmailTargetValidity) state.setDraggingEmailTargetValidity(validity);
}

function dropAt(x: number, y: number): void {
  const state = store();
  const hit = hitTestFolderRowDetails(x, y) ?? hoveredFolder();
  const source = state.draggingEmailSourceAccountId ?? "";
  void state.dropEmailsOnMailbox(hit && acceptsDrop(hit, source) ? hit.mailboxId : null);
}

function hoveredFolder(): FolderRowHit | null {
  const { hoveredMailboxId: mailboxId, hoveredMailboxAccountId: accountId } = store();
  if (!mailboxId) return null;
  const row = getFolderRowMeta(mailboxId, accountId ?? undefined);
  return row ? { mailboxId, role: row.role, accountId: row.accountId } : null;
}

/** After the drag began: stored thread members replace the rendered ones; a stranger id cancels. */
async function settleIds(
  accountId: string,
  ids: readonly string[],
  threadIds: readonly string[],
): Promise<void> {
  const stored = await storedThreadMemberIds(accountId, threadIds);
  const finalIds = stored ?? ids;
  const owned = await allStoredInAccount(accountId, finalIds);
  const state = store();
  if (state.draggingEmailIds === null || state.draggingEmailSourceAccountId !== accountId) return;
  if (!owned) {
    state.cancelDraggingEmails();
    return;
  }
  if (stored) useInboxStore.setState({ draggingEmailIds: stored });
}

/**
 * Message drags from the list's rows towards the sidebar's folders, fed by
 * the platform's pointer-drag reports (every move with the button held).
 */
export function useMessageDrag(items: () => readonly MessageListItem[]): void {
  const press = useRef<Press | null>(null);

  useMouseDragHandler((x, y) => {
    const state = store();
    if (state.draggingEmailIds !== null) {
      trackDrag(x, y);
      return;
    }
    if (state.draggingMailboxId !== null) return;
    if (!press.current) {
      press.current = { x, y, source: hoveredDragSource(state) };
      return;
    }
    const { source } = press.current;
    if (!source) return;
    if (Math.abs(x - press.current.x) + Math.abs(y - press.current.y) < MESSAGE_DRAG_THRESHOLD_PX) return;
    const plan = planMessageDrag(source, items(), state, {
      selectThread: (accountId, threadId) => store().selectThread(accountId, threadId),
      setSelectedEmailId: (id) => store().setSelectedEmailId(id),
    });
    press.current = { ...press.current, source: null };
    if (!plan || plan.ids.length === 0) return;
    plan.select?.();
    store().startDraggingEmails(plan.ids, plan.accountId, plan.front, x, y);
    haptics("selection");
    void settleIds(plan.accountId, plan.ids, plan.threadIds).catch(() => store().cancelDraggingEmails());
  });

  useMouseUpHandler((x, y) => {
    press.current = null;
    if (store().draggingEmailIds !== null) dropAt(x, y);
  });

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || store().draggingEmailIds === null) return;
      event.preventDefault();
      store().cancelDraggingEmails();
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, []);
}
