import type { MessageListItem } from "./listItems";
import { CHILD_ROW_HEIGHT, ROW_HEIGHT, SEPARATOR_HEIGHT } from "./rowStyle";

/** Screens of rows kept rendered around the visible area, split above and below it. */
export const WINDOW_SCREENS = 5;

export function itemHeight(item: MessageListItem): number {
  if (item.kind === "separator") return SEPARATOR_HEIGHT;
  if (item.kind === "thread-child") return CHILD_ROW_HEIGHT;
  return ROW_HEIGHT;
}

/** Each item's top offset, and the content height as the last entry. */
export function itemOffsets(items: readonly MessageListItem[]): number[] {
  const offsets = [0];
  for (const item of items) offsets.push((offsets[offsets.length - 1] ?? 0) + itemHeight(item));
  return offsets;
}

function firstAtOrBelow(offsets: readonly number[], y: number): number {
  let low = 0;
  let high = offsets.length - 1;
  while (low < high) {
    const mid = (low + high + 1) >> 1;
    if ((offsets[mid] ?? 0) <= y) low = mid;
    else high = mid - 1;
  }
  return low;
}

/** The item range [start, end) to render for a scroll position: the viewport and two screens either side. */
export function renderRange(
  offsets: readonly number[],
  scrollTop: number,
  viewport: number,
): { start: number; end: number } {
  const count = offsets.length - 1;
  if (count <= 0) return { start: 0, end: 0 };
  const margin = ((WINDOW_SCREENS - 1) / 2) * viewport;
  const start = Math.min(count - 1, firstAtOrBelow(offsets, Math.max(0, scrollTop - margin)));
  const end = Math.min(count, firstAtOrBelow(offsets, scrollTop + viewport + margin) + 1);
  return { start, end };
}

/** Share of a row that must be on screen for it to count as seen. */
const VIEWABLE_SHARE = 0.1;

/** The first and last items at least a tenth on screen, or null when none is. */
export function viewableRange(
  offsets: readonly number[],
  scrollTop: number,
  viewport: number,
): { first: number; last: number } | null {
  const bottom = scrollTop + viewport;
  let first = -1;
  let last = -1;
  for (let index = firstAtOrBelow(offsets, scrollTop); index < offsets.length - 1; index++) {
    const top = offsets[index] ?? 0;
    const end = offsets[index + 1] ?? top;
    if (top >= bottom) break;
    const shown = Math.min(end, bottom) - Math.max(top, scrollTop);
    if (shown < VIEWABLE_SHARE * (end - top)) continue;
    if (first < 0) first = index;
    last = index;
  }
  return first < 0 ? null : { first, last };
}
