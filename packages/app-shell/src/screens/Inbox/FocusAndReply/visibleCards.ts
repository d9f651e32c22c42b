/** Screens drawn around the visible one, half above and half below. */
const OVERSCAN_SCREENS = 2;
/** What a list not yet laid out is taken to show. */
const UNMEASURED_HEIGHT = 1200;

/** The range [start, end) of equal-height cards to draw for a scroll offset into the list. */
export function visibleCards(
  count: number,
  stride: number,
  offsetIntoList: number,
  viewportHeight: number,
): { start: number; end: number } {
  if (count <= 0) return { start: 0, end: 0 };
  const height = viewportHeight > 0 ? viewportHeight : UNMEASURED_HEIGHT;
  const margin = (OVERSCAN_SCREENS / 2) * height;
  const start = Math.max(0, Math.floor((offsetIntoList - margin) / stride));
  const end = Math.min(count, Math.ceil((offsetIntoList + height + margin) / stride));
  return { start: Math.min(start, count), end: Math.max(end, Math.min(start, count)) };
}
