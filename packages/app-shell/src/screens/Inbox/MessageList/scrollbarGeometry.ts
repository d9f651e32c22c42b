export const SCROLLBAR_MIN_THUMB_PX = 30;
export const SCROLLBAR_WIDTH_PX = 7;
export const SCROLLBAR_DRAG_WIDTH_PX = 10;
export const SCROLLBAR_OPACITY = 0.55;
/** Idle time after a scroll, and after the pointer leaves, before the bar hides. */
export const SCROLLBAR_HIDE_AFTER_SCROLL_MS = 1200;
export const SCROLLBAR_HIDE_AFTER_LEAVE_MS = 300;

/** The thumb's height and top for a scroll position; null when everything fits. */
export function scrollbarThumb(
  viewport: number,
  content: number,
  scrollTop: number,
): { height: number; top: number } | null {
  if (viewport <= 0 || content <= viewport) return null;
  const height = Math.min(viewport, Math.max(SCROLLBAR_MIN_THUMB_PX, (viewport * viewport) / content));
  const travel = viewport - height;
  const maxScroll = content - viewport;
  const top = (Math.min(Math.max(scrollTop, 0), maxScroll) / maxScroll) * travel;
  return { height, top };
}

/** The scroll offset a thumb dragged by `deltaY` pixels asks for, from where the drag began. */
export function scrollTopForThumbDrag(
  startScrollTop: number,
  deltaY: number,
  viewport: number,
  content: number,
): number {
  const thumb = scrollbarThumb(viewport, content, startScrollTop);
  if (!thumb) return 0;
  const travel = viewport - thumb.height;
  const maxScroll = content - viewport;
  const next = startScrollTop + (travel > 0 ? (deltaY * maxScroll) / travel : 0);
  return Math.min(Math.max(next, 0), maxScroll);
}
