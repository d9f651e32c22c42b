export type ListDirection = "up" | "down";

export type MessageListSelectableItem =
  | { kind: "email"; id: string }
  | { kind: "thread"; threadId: string; latestEmailId: string; accountId: string }
  | { kind: "separator" | "placeholder" | "thread-child" };

export interface SelectableThreadRow {
  threadId: string;
  latestEmailId: string;
  accountId: string;
}

export function selectableEmailIds(items: readonly MessageListSelectableItem[]): string[] {
  return items.flatMap((item) => (item.kind === "email" ? [item.id] : []));
}

export function selectableThreadRows(items: readonly MessageListSelectableItem[]): SelectableThreadRow[] {
  return items.flatMap((item) =>
    item.kind === "thread"
      ? [{ threadId: item.threadId, latestEmailId: item.latestEmailId, accountId: item.accountId }]
      : [],
  );
}

export function allVisibleSelected(visibleIds: readonly string[], selectedIds: readonly string[]): boolean {
  if (visibleIds.length === 0) return false;
  const selected = new Set(selectedIds);
  return visibleIds.every((id) => selected.has(id));
}

/** One step in `direction`, clamped to the ends; -1 for an empty list, 0 with nothing current. */
export function nextIndex(currentIndex: number, length: number, direction: ListDirection): number {
  if (length === 0) return -1;
  if (currentIndex < 0) return 0;
  const step = direction === "down" ? 1 : -1;
  return Math.min(length - 1, Math.max(0, currentIndex + step));
}

/** The ids from the anchor to the target, inclusive, starting at the anchor. */
export function anchorFirstRange(
  orderedIds: readonly string[],
  anchorIndex: number,
  targetIndex: number,
): string[] {
  if (anchorIndex < 0 || targetIndex < 0) return [];
  if (anchorIndex <= targetIndex) return orderedIds.slice(anchorIndex, targetIndex + 1);
  return orderedIds.slice(targetIndex, anchorIndex + 1).reverse();
}
