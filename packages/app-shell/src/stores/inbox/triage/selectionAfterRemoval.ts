import type { EmailRow } from "@corvanta/core/models/emailRow";
import { getDatabase, hasDatabase } from "@corvanta/database/databaseSlot";

import { effectiveThreadingEnabled } from "../../../lib/threadGrouping";
import { findEntry } from "../accountRegistryModel";
import type { InboxState } from "../inboxState";
import {
  type SelectionFields,
  selectionStateAfterRemovingEmailsWithNext,
  type ThreadAccountRef,
} from "../selectionModel";
import { collectThreadRowsFromDb } from "../threadRows";
import { hiddenEmailKey } from "../hiddenEmails";
import { approximateVisibleList } from "./visibleListApproximation";

function byReceived(a: EmailRow, b: EmailRow): number {
  return a.receivedAt - b.receivedAt || (a.id < b.id ? -1 : a.id > b.id ? 1 : 0);
}

/** Members before the removed one from nearest to oldest, then those after it from nearest to newest. */
export function threadSuccessorCandidates(
  members: readonly EmailRow[],
  removedId: string,
  removed: ReadonlySet<string>,
): EmailRow[] {
  const ordered = [...members].sort(byReceived);
  const at = ordered.findIndex((row) => row.id === removedId);
  if (at < 0) return ordered.filter((row) => !removed.has(row.id)).reverse();
  const before = ordered.slice(0, at).reverse();
  const after = ordered.slice(at + 1);
  return [...before, ...after].filter((row) => !removed.has(row.id));
}

async function inTrash(accountId: string, emailId: string, trashId: string): Promise<boolean> {
  try {
    return (await getDatabase().emailMailboxes.listMembership(accountId, emailId)).includes(trashId);
  } catch {
    return false;
  }
}

async function successorInThread(
  state: InboxState,
  removedId: string,
  removed: ReadonlySet<string>,
): Promise<{ id: string; thread: ThreadAccountRef } | null> {
  const threadId = state.selectedThreadId;
  const accountId = state.selectedThreadAccountId ?? state.focusedAccountIdOfMailbox;
  if (!threadId || !accountId || !hasDatabase()) return null;
  const candidates = threadSuccessorCandidates(
    await collectThreadRowsFromDb(threadId, accountId),
    removedId,
    removed,
  );
  const trash = await getDatabase().mailboxes.findByRole(accountId, "trash");
  const viewingTrash =
    trash !== null && state.focusedMailboxId === trash.id && state.focusedAccountIdOfMailbox === accountId;
  for (const candidate of candidates) {
    if (!trash || viewingTrash || !(await inTrash(accountId, candidate.id, trash.id))) {
      return { id: candidate.id, thread: { accountId, threadId } };
    }
  }
  return null;
}

/** The entry at the removed entry's old index once the removed ids are gone, else the new last entry. */
export function successorInList(
  order: readonly string[],
  removedId: string,
  removed: ReadonlySet<string>,
): string | null | undefined {
  const at = order.indexOf(removedId);
  if (at < 0) return undefined;
  const remaining = order.filter((id) => !removed.has(id));
  return remaining[Math.min(at, remaining.length - 1)] ?? null;
}

async function threadOfSuccessor(
  state: InboxState,
  successor: string | null,
): Promise<ThreadAccountRef | null> {
  if (!successor || !state.selectedThreadId || !hasDatabase()) return null;
  const accountId = state.selectedThreadAccountId ?? state.focusedAccountIdOfMailbox;
  if (!accountId) return null;
  const threading = effectiveThreadingEnabled(
    findEntry(state.accounts, accountId)?.account,
    state.threadingEnabled,
  );
  if (!threading) return null;
  const row = await getDatabase().emails.get(accountId, successor);
  return row?.threadId ? { accountId, threadId: row.threadId } : null;
}

export type RemovalUpdate = SelectionFields &
  Pick<InboxState, "activePane" | "foldersHiddenEmailIds" | "listOnlyReaderOpen">;

/** The selection, pane, hidden ids and reader once `ids` leave the view, as one update. */
export async function selectionAfterRemoval(
  state: InboxState,
  accountId: string,
  ids: readonly string[],
  nowMs = Date.now(),
): Promise<RemovalUpdate> {
  const removed = new Set(ids);
  const selected =
    state.selectedEmailId !== null && removed.has(state.selectedEmailId) ? state.selectedEmailId : null;
  let nextId: string | null = null;
  let nextThread: ThreadAccountRef | null = null;
  if (selected !== null) {
    const inThread = await successorInThread(state, selected, removed).catch(() => null);
    if (inThread) {
      nextId = inThread.id;
      nextThread = inThread.thread;
    } else {
      const fromList = successorInList(state.currentListOrder, selected, removed);
      nextId =
        fromList !== undefined
          ? fromList
          : (successorInList(await approximateVisibleList(state, nowMs).catch(() => []), selected, removed) ??
            null);
      nextThread = await threadOfSuccessor(state, nextId).catch(() => null);
    }
  }
  const selection = selectionStateAfterRemovingEmailsWithNext(state, ids, nextId, nextThread);
  const touched = selected !== null || state.selectedEmailIds.some((id) => removed.has(id));
  const hidden = new Map(state.foldersHiddenEmailIds);
  for (const id of ids) hidden.set(hiddenEmailKey(accountId, id), nowMs);
  const closeReader = state.listOnlyReaderOpen && state.afterTriage === "backToList" && selected !== null;
  return {
    selectedEmailId: selection.selectedEmailId,
    selectedEmailIds: selection.selectedEmailIds,
    selectionAnchorId: selection.selectionAnchorId,
    selectedThreadId: selection.selectedThreadId,
    selectedThreadAccountId: selection.selectedThreadAccountId,
    selectedThreadRefs: selection.selectedThreadRefs,
    activePane: touched ? "list" : state.activePane,
    foldersHiddenEmailIds: hidden,
    listOnlyReaderOpen: closeReader ? false : state.listOnlyReaderOpen,
  };
}
