const MIN_THUMB = 30;
export const THUMB_WIDTH = 7;
export const THUMB_WIDTH_DRAGGED = 10;
export const THUMB_OPACITY = 0.55;
const HIDE_AFTER_MS = 1200;
const HIDE_AFTER_LEAVE_MS = 300;

export interface ScrollMetrics {
  viewport: number;
  content: number;
  offset: number;
}

/** The thumb's height and top, or null while the content fits (within a pixel). */
export function thumbGeometry({
  viewport,
  content,
  offset,
}: ScrollMetrics): { height: number; top: number } | null {
  if (content - viewport <= 1 || viewport <= 0) return null;
  const height = Math.max(MIN_THUMB, (viewport / content) * viewport);
  const range = content - viewport;
  const clamped = Math.min(Math.max(offset, 0), range);
  return { height, top: (clamped / range) * (viewport - height) };
}

/** The scroll offset after dragging the thumb `travel` px from where the drag began. */
export function offsetAfterDrag(metrics: ScrollMetrics, startOffset: number, travel: number): number {
  const geometry = thumbGeometry(metrics);
  if (!geometry) return startOffset;
  const range = metrics.content - metrics.viewport;
  const track = metrics.viewport - geometry.height;
  const next = startOffset + (track > 0 ? (travel * range) / track : 0);
  return Math.min(Math.max(next, 0), range);
}

/**
 * When the thumb shows: on hover, scrolling or dragging; it hides 1200 ms
 * after the last of those, or 300 ms after the pointer leaves, never while
 * dragging, and it does not appear during the window-focus grace period.
 */
export class ThumbVisibility {
  private timer: ReturnType<typeof setTimeout> | null = null;
  private dragging = false;
  visible = false;

  constructor(
    private readonly onChange: (visible: boolean) => void,
    private readonly inGracePeriod: () => boolean,
  ) {}

  appear(): void {
    if (!this.visible && this.inGracePeriod()) return;
    this.set(true);
    this.hideAfter(HIDE_AFTER_MS);
  }

  leave(): void {
    this.hideAfter(HIDE_AFTER_LEAVE_MS);
  }

  setDragging(dragging: boolean): void {
    this.dragging = dragging;
    if (dragging) this.set(true);
    this.hideAfter(HIDE_AFTER_MS);
  }

  dispose(): void {
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
  }

  private hideAfter(ms: number): void {
    this.dispose();
    this.timer = setTimeout(() => {
      this.timer = null;
      if (!this.dragging) this.set(false);
    }, ms);
  }

  private set(visible: boolean): void {
    if (visible === this.visible) return;
    this.visible = visible;
    this.onChange(visible);
  }
}
