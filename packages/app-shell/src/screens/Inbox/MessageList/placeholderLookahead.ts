import type { ViewportRequest as ViewportHydrationRequest } from "@corvanta/core/sync/folderIds/hydrationCoordinator";
import type { MessageListItem } from "./listItems";

export type ScrollDirection = "down" | "up" | "idle";

/** A scroll older than this no longer says where the user is heading. */
export const SCROLL_DIRECTION_STALE_MS = 200;
const LOOKAHEAD_ITEMS = 50;

/** Down when the offset grew by more than a pixel, up when it shrank by more than one. */
export function scrollDirectionOf(previousTop: number, top: number): ScrollDirection {
  if (top - previousTop > 1) return "down";
  if (previousTop - top > 1) return "up";
  return "idle";
}

/** The item range ahead of the viewport: 50 in the scroll direction, 25 either side when idle. */
export function lookaheadRange(
  direction: ScrollDirection,
  firstVisible: number,
  lastVisible: number,
  itemCount: number,
): { start: number; end: number } {
  const clamp = (index: number) => Math.max(0, Math.min(itemCount, index));
  if (direction === "down")
    return { start: clamp(lastVisible + 1), end: clamp(lastVisible + 1 + LOOKAHEAD_ITEMS) };
  if (direction === "up") return { start: clamp(lastVisible - LOOKAHEAD_ITEMS), end: clamp(lastVisible) };
  const half = LOOKAHEAD_ITEMS / 2;
  return { start: clamp(lastVisible - half), end: clamp(lastVisible + 1 + half) };
}

/**
 * One request per account: the placeholders on screen and those in the
 * look-ahead range, each under its own account (the active one when the row
 * names none: a placeholder outside the unified views belongs to it).
 */
export function placeholderRequests(
  items: readonly MessageListItem[],
  visible: { first: number; last: number },
  direction: ScrollDirection,
  activeAccountId: string | null,
): ViewportHydrationRequest[] {
  const byAccount = new Map<string, { visibleIds: string[]; lookaheadIds: string[] }>();
  const add = (index: number, list: "visibleIds" | "lookaheadIds") => {
    const item = items[index];
    if (item?.kind !== "placeholder") return;
    const accountId = item.accountId ?? activeAccountId;
    if (!accountId) return;
    const entry = byAccount.get(accountId) ?? { visibleIds: [], lookaheadIds: [] };
    byAccount.set(accountId, entry);
    if (!entry.visibleIds.includes(item.emailId) && !entry.lookaheadIds.includes(item.emailId))
      entry[list].push(item.emailId);
  };
  for (let index = visible.first; index <= visible.last; index++) add(index, "visibleIds");
  const ahead = lookaheadRange(direction, visible.first, visible.last, items.length);
  for (let index = ahead.start; index < ahead.end; index++) add(index, "lookaheadIds");
  return [...byAccount]
    .filter(([, entry]) => entry.visibleIds.length + entry.lookaheadIds.length > 0)
    .map(([accountId, entry]) => ({ accountId, ...entry }));
}
