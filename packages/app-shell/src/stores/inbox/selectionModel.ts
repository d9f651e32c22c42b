import type { EmailRow } from "@corvanta/core/models/emailRow";

/** A thread reference that carries its account: thread ids are provider-local. */
export interface ThreadAccountRef {
  accountId: string;
  threadId: string;
}

export type ActivePane = "list" | "reading";

export interface SelectionFields {
  selectedEmailId: string | null;
  selectedEmailIds: readonly string[];
  selectionAnchorId: string | null;
  selectedThreadId: string | null;
  selectedThreadAccountId: string | null;
  selectedThreadRefs: readonly ThreadAccountRef[];
}

export interface SelectionView extends SelectionFields {
  activePane: ActivePane;
}

export type ThreadFlagTarget = string | ThreadAccountRef;

export const CLEARED_SELECTION: Readonly<SelectionFields> = {
  selectedEmailId: null,
  selectedEmailIds: [],
  selectionAnchorId: null,
  selectedThreadId: null,
  selectedThreadAccountId: null,
  selectedThreadRefs: [],
};

const CLEARED_THREAD = {
  selectedThreadId: null,
  selectedThreadAccountId: null,
  selectedThreadRefs: [],
} as const;

/** A thread's account: the given one, else the selected thread's when it is that thread. */
export function inferThreadAccountId(
  state: Pick<SelectionFields, "selectedThreadId" | "selectedThreadAccountId">,
  threadId: string,
  accountId?: string | null,
): string | null {
  if (accountId) return accountId;
  if (state.selectedThreadAccountId && state.selectedThreadId === threadId)
    return state.selectedThreadAccountId;
  return null;
}

export function resolveThreadFlagTarget(
  state: Pick<SelectionFields, "selectedThreadId" | "selectedThreadAccountId">,
  target: ThreadFlagTarget,
): ThreadAccountRef | null {
  const threadId = typeof target === "string" ? target : target.threadId;
  const accountId = inferThreadAccountId(
    state,
    threadId,
    typeof target === "string" ? null : target.accountId,
  );
  return accountId ? { accountId, threadId } : null;
}

export function selectedThreadContextMatches(
  state: Pick<SelectionFields, "selectedThreadId" | "selectedThreadAccountId">,
  accountId: string,
  threadId: string,
): boolean {
  return state.selectedThreadAccountId === accountId && state.selectedThreadId === threadId;
}

function touchesSelection(state: SelectionFields, removed: ReadonlySet<string>): boolean {
  return (
    (state.selectedEmailId !== null && removed.has(state.selectedEmailId)) ||
    state.selectedEmailIds.some((id) => removed.has(id))
  );
}

export function activePaneAfterRemovingEmails(
  state: SelectionView,
  removedIds: readonly string[],
): ActivePane {
  return touchesSelection(state, new Set(removedIds)) ? "list" : state.activePane;
}

export function threadSelectionAfterEmailRemoval(
  state: SelectionFields,
  removedId: string,
): Pick<SelectionFields, "selectedThreadId" | "selectedThreadAccountId" | "selectedThreadRefs"> {
  if (touchesSelection(state, new Set([removedId]))) return CLEARED_THREAD;
  return {
    selectedThreadId: state.selectedThreadId,
    selectedThreadAccountId: state.selectedThreadAccountId,
    selectedThreadRefs: state.selectedThreadRefs,
  };
}

/** The selection once `removedIds` left the view, with no successor chosen. */
export function selectionStateAfterRemovingEmails(
  state: SelectionFields,
  removedIds: readonly string[],
): SelectionFields {
  if (removedIds.length === 0) return state;
  const removed = new Set(removedIds);
  const remaining = state.selectedEmailIds.filter((id) => !removed.has(id));
  let focus = state.selectedEmailId;
  let multi: readonly string[] = remaining;
  if (focus === null || removed.has(focus)) {
    focus = remaining[0] ?? null;
    if (focus === null) multi = [];
  }
  return {
    ...state,
    selectedEmailId: focus,
    selectedEmailIds: multi,
    ...(touchesSelection(state, removed) ? CLEARED_THREAD : {}),
  };
}

/** The selection once `removedIds` left the view, moving the focus to `nextId`. */
export function selectionStateAfterRemovingEmailsWithNext(
  state: SelectionFields,
  removedIds: readonly string[],
  nextId: string | null,
  nextThread?: ThreadAccountRef | null,
): SelectionFields {
  if (removedIds.length === 0) return state;
  const removed = new Set(removedIds);
  const focusRemoved = state.selectedEmailId !== null && removed.has(state.selectedEmailId);
  const focus = focusRemoved ? nextId : state.selectedEmailId;
  const multi =
    state.selectedEmailIds.length > 1
      ? state.selectedEmailIds.filter((id) => !removed.has(id))
      : focus !== null
        ? [focus]
        : [];
  const anchor =
    state.selectionAnchorId !== null && removed.has(state.selectionAnchorId)
      ? focus
      : state.selectionAnchorId;
  const thread = !touchesSelection(state, removed)
    ? {}
    : nextThread
      ? {
          selectedThreadId: nextThread.threadId,
          selectedThreadAccountId: nextThread.accountId,
          selectedThreadRefs: [{ accountId: nextThread.accountId, threadId: nextThread.threadId }],
        }
      : CLEARED_THREAD;
  return { ...state, selectedEmailId: focus, selectedEmailIds: multi, selectionAnchorId: anchor, ...thread };
}

/** The newest row; the first of equals wins. */
export function latestThreadEmailRow<Row extends Pick<EmailRow, "receivedAt">>(
  rows: readonly Row[],
): Row | null {
  let latest: Row | null = null;
  for (const row of rows) if (latest === null || row.receivedAt > latest.receivedAt) latest = row;
  return latest;
}

export function latestThreadEmailId(rows: readonly Pick<EmailRow, "receivedAt" | "id">[]): string | null {
  return latestThreadEmailRow(rows)?.id ?? null;
}

/** The key of a folder's expanded threads. */
export function expansionKey(accountId: string, mailboxId: string): string {
  return `${accountId}|${mailboxId}`;
}

/** The slice of `orderedIds` from the anchor to the target, in list order; null when either is missing. */
export function rangeBetween(
  orderedIds: readonly string[],
  anchorId: string,
  targetId: string,
): string[] | null {
  const a = orderedIds.indexOf(anchorId);
  const b = orderedIds.indexOf(targetId);
  if (a < 0 || b < 0) return null;
  return orderedIds.slice(Math.min(a, b), Math.max(a, b) + 1);
}
