import { reorderedAccountIds } from "../stores/inbox/accountRegistryModel";

/** The unified inbox row's id in `accountOrder` and in the hovered-account field. */
export const UNIFIED_INBOX_ORDER_ID = "__unified_inbox__";

/**
 * Ids by their place in `accountOrder`; unlisted ids follow, keeping their
 * given order, except the unified row, which leads when unlisted and the user
 * opens the unified inbox by default.
 */
export function sortSidebarItemIds(
  itemIds: readonly string[],
  accountOrder: readonly string[],
  defaultToUnifiedInbox: boolean,
): string[] {
  const rank = (id: string) => {
    const index = accountOrder.indexOf(id);
    if (index >= 0) return index;
    return id === UNIFIED_INBOX_ORDER_ID && defaultToUnifiedInbox ? -1 : accountOrder.length;
  };
  return itemIds
    .map((id, position) => ({ id, position, rank: rank(id) }))
    .sort((a, b) => a.rank - b.rank || a.position - b.position)
    .map((item) => item.id);
}

export interface ReorderInput {
  /** Live account ids, in store order. */
  accountIds: readonly string[];
  accountOrder: readonly string[];
  accountId: string;
  toIndex: number;
  includeUnifiedInbox: boolean;
}

/** The stored order cleaned to live ids, then the unlisted accounts, then the unified id when wanted. */
function canonicalOrder({
  accountIds,
  accountOrder,
  includeUnifiedInbox,
}: Omit<ReorderInput, "accountId" | "toIndex">): string[] {
  const live = new Set(accountIds);
  const ordered: string[] = [];
  for (const id of accountOrder) {
    const belongs = live.has(id) || (includeUnifiedInbox && id === UNIFIED_INBOX_ORDER_ID);
    if (belongs && !ordered.includes(id)) ordered.push(id);
  }
  for (const id of accountIds) if (!ordered.includes(id)) ordered.push(id);
  if (includeUnifiedInbox && !ordered.includes(UNIFIED_INBOX_ORDER_ID)) ordered.push(UNIFIED_INBOX_ORDER_ID);
  return ordered;
}

/** The whole order after moving one id to an insertion index of it. */
export function computeReorderedAccountIds(input: ReorderInput): string[] {
  const canonical = canonicalOrder(input);
  return reorderedAccountIds(canonical, input.accountId, input.toIndex) ?? canonical;
}

export interface VisibleReorderInput extends ReorderInput {
  /** The ids the list shows, in the order it shows them. */
  visibleAccountIds: readonly string[];
  /** The account a hidden id travels with (a calendar account with its mail account). */
  companionOwnerOf?: (accountId: string) => string | null | undefined;
}

/**
 * The whole order after a drag in a list that shows only some ids: the
 * visible ids are reordered as shown, and each hidden id keeps travelling
 * behind the visible id it is anchored to.
 */
export function computeReorderedAccountIdsFromVisibleDrag(input: VisibleReorderInput): string[] {
  const canonical = canonicalOrder(input);
  const visible = input.visibleAccountIds.filter((id) => canonical.includes(id));
  const visibleSet = new Set(visible);
  const START = "";
  const anchored = new Map<string, string[]>();
  let lastVisible = START;
  for (const id of canonical) {
    if (visibleSet.has(id)) {
      lastVisible = id;
      continue;
    }
    const owner = input.companionOwnerOf?.(id);
    const anchor = owner && visibleSet.has(owner) ? owner : lastVisible;
    anchored.set(anchor, [...(anchored.get(anchor) ?? []), id]);
  }
  const reordered = reorderedAccountIds(visible, input.accountId, input.toIndex) ?? visible;
  return [...(anchored.get(START) ?? []), ...reordered.flatMap((id) => [id, ...(anchored.get(id) ?? [])])];
}

export interface AccountRowEntry {
  accountId: string;
  top: number;
  height: number;
}

let accountRows: AccountRowEntry[] = [];

export function registerAccountRow(entry: AccountRowEntry): void {
  const index = accountRows.findIndex((row) => row.accountId === entry.accountId);
  if (index >= 0) accountRows[index] = entry;
  else accountRows.push(entry);
}

export function unregisterAccountRow(accountId: string): void {
  accountRows = accountRows.filter((row) => row.accountId !== accountId);
}

/**
 * The insertion index for a drop at window height `y` over the rows shown in
 * `orderedIds`; null while no shown row has known bounds.
 */
export function hitTestAccountDropIndex(y: number, orderedIds: readonly string[]): number | null {
  const rows = orderedIds
    .map((id) => accountRows.find((row) => row.accountId === id))
    .filter((row): row is AccountRowEntry => row !== undefined);
  if (rows.length === 0) return null;
  for (let i = 0; i < orderedIds.length; i++) {
    const row = accountRows.find((entry) => entry.accountId === orderedIds[i]);
    if (row && y < row.top + row.height / 2) return i;
  }
  return orderedIds.length;
}

/** Forgets every row; for tests. */
export function clearAccountRows(): void {
  accountRows = [];
}
