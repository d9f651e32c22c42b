import { anchorFirstRange, nextIndex, type ListDirection } from "../../../lib/listSelectionModel";
import type { SelectionFields, ThreadAccountRef } from "../../../stores/inbox/selectionModel";
import type { MessageListItem } from "./listItems";

type ThreadItem = Extract<MessageListItem, { kind: "thread" }>;
type EmailItem = Extract<MessageListItem, { kind: "email" }>;
type NavigableItem = ThreadItem | EmailItem;

export interface ListSelectionActions {
  selectThread(accountId: string, threadId: string): void;
  setSelectedEmailId(id: string | null): void;
  setSelectedThreadRefs(refs: readonly ThreadAccountRef[]): void;
  patchSelection(fields: Partial<SelectionFields>): void;
}

export type ListSelectionState = SelectionFields;

const THREAD_CLEARED = { selectedThreadId: null, selectedThreadAccountId: null, selectedThreadRefs: [] };

/** A thread item is the selected thread when ids match and the account matches or is unknown. */
export function isSelectedThread(state: ListSelectionState, item: ThreadItem): boolean {
  return (
    state.selectedThreadId === item.group.threadId &&
    (state.selectedThreadAccountId === null || state.selectedThreadAccountId === item.accountId)
  );
}

const navigable = (items: readonly MessageListItem[], threaded: boolean): NavigableItem[] =>
  items.filter(
    (item): item is NavigableItem => item.kind === "email" || (threaded && item.kind === "thread"),
  );

function currentIndex(state: ListSelectionState, rows: readonly NavigableItem[]): number {
  const thread = rows.findIndex((row) => row.kind === "thread" && isSelectedThread(state, row));
  if (thread >= 0) return thread;
  if (state.selectedThreadId !== null) return -1;
  return rows.findIndex((row) => row.kind === "email" && row.email.id === state.selectedEmailId);
}

function open(row: NavigableItem, actions: ListSelectionActions): void {
  if (row.kind === "thread") {
    actions.selectThread(row.accountId, row.group.threadId);
    return;
  }
  actions.patchSelection(THREAD_CLEARED);
  actions.setSelectedEmailId(row.email.id);
}

/** One row up or down, clamped at the ends; nothing selected lands on the first row. Returns the new row's key. */
export function stepSelection(
  direction: ListDirection,
  items: readonly MessageListItem[],
  threaded: boolean,
  state: ListSelectionState,
  actions: ListSelectionActions,
): string | null {
  const rows = navigable(items, threaded);
  const target = rows[nextIndex(currentIndex(state, rows), rows.length, direction)];
  if (!target) return null;
  open(target, actions);
  return target.key;
}

export type ExtendTarget = ListDirection | "top" | "bottom";

function extendIndex(from: number, length: number, target: ExtendTarget): number {
  if (target === "top") return 0;
  if (target === "bottom") return length - 1;
  return nextIndex(from, length, target);
}

/** Shift with an arrow (or Home/End): grows the range from its anchor, the anchor staying first. */
export function extendSelection(
  target: ExtendTarget,
  items: readonly MessageListItem[],
  threaded: boolean,
  state: ListSelectionState,
  actions: ListSelectionActions,
): string | null {
  if (threaded) return extendThreads(target, items, state, actions);
  const rows = navigable(items, false) as EmailItem[];
  const ids = rows.map((row) => row.email.id);
  const focus = state.selectedEmailId === null ? -1 : ids.indexOf(state.selectedEmailId);
  if (focus < 0)
    return target === "up" || target === "down" ? stepSelection(target, items, false, state, actions) : null;
  const candidates = [state.selectionAnchorId, state.selectedEmailIds[0], state.selectedEmailId];
  const anchorId = candidates.find((id): id is string => id != null && ids.includes(id));
  const anchor = anchorId === undefined ? focus : ids.indexOf(anchorId);
  const next = extendIndex(focus, ids.length, target);
  const nextId = ids[next];
  if (nextId === undefined || next === focus) return null;
  actions.patchSelection({
    selectedEmailId: nextId,
    selectedEmailIds: anchorFirstRange(ids, anchor, next),
    selectionAnchorId: ids[anchor] ?? null,
  });
  return rows[next]?.key ?? null;
}

function extendThreads(
  target: ExtendTarget,
  items: readonly MessageListItem[],
  state: ListSelectionState,
  actions: ListSelectionActions,
): string | null {
  const threads = items.filter((item): item is ThreadItem => item.kind === "thread");
  const focus = threads.findIndex((row) => isSelectedThread(state, row));
  if (focus < 0) {
    if (target === "up" || target === "down") return stepSelection(target, items, true, state, actions);
    return null;
  }
  const first = state.selectedThreadRefs[0];
  const anchorIndex = first
    ? threads.findIndex((row) => row.group.threadId === first.threadId && row.accountId === first.accountId)
    : -1;
  const anchor = anchorIndex >= 0 ? anchorIndex : focus;
  const next = extendIndex(focus, threads.length, target);
  const row = threads[next];
  if (!row || next === focus) return null;
  actions.selectThread(row.accountId, row.group.threadId);
  const refs = threads.map((thread) => ({ accountId: thread.accountId, threadId: thread.group.threadId }));
  // Anchor first, so the next press extends from the same row.
  actions.setSelectedThreadRefs(
    anchor <= next ? refs.slice(anchor, next + 1) : refs.slice(next, anchor + 1).reverse(),
  );
  return row.key;
}

/** Whether every selectable row is selected: thread rows by account and id, message rows by id. */
export function allRowsSelected(items: readonly MessageListItem[], state: ListSelectionState): boolean {
  const selectedIds = new Set(state.selectedEmailIds);
  const refKeys = new Set(state.selectedThreadRefs.map((ref) => `${ref.accountId}\u0000${ref.threadId}`));
  let any = false;
  for (const item of items) {
    if (item.kind === "thread") {
      any = true;
      if (!refKeys.has(`${item.accountId}\u0000${item.group.threadId}`)) return false;
    } else if (item.kind === "email") {
      any = true;
      if (!selectedIds.has(item.email.id)) return false;
    }
  }
  return any;
}

/** Selects every visible row, focused on the first; or clears when all were selected. */
export function toggleSelectAll(
  items: readonly MessageListItem[],
  state: ListSelectionState,
  actions: ListSelectionActions,
): void {
  if (allRowsSelected(items, state)) {
    actions.patchSelection({
      ...THREAD_CLEARED,
      selectedEmailId: null,
      selectedEmailIds: [],
      selectionAnchorId: null,
    });
    return;
  }
  const threads = items.filter((item): item is ThreadItem => item.kind === "thread");
  const emailIds = items.flatMap((item) => (item.kind === "email" ? [item.email.id] : []));
  const firstThread = threads[0];
  if (!firstThread) {
    actions.patchSelection({
      ...THREAD_CLEARED,
      selectedEmailIds: emailIds,
      selectedEmailId: emailIds[0] ?? null,
      selectionAnchorId: emailIds[0] ?? null,
    });
    return;
  }
  const representative = firstThread.group.latest.id;
  actions.patchSelection({
    selectedThreadId: firstThread.group.threadId,
    selectedThreadAccountId: firstThread.accountId,
    selectedThreadRefs: threads.map((row) => ({ accountId: row.accountId, threadId: row.group.threadId })),
    selectedEmailIds: emailIds.length > 0 ? emailIds : [representative],
    selectedEmailId: representative,
  });
}
