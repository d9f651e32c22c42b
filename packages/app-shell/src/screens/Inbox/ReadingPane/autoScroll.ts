/** A user scroll within this window defers an automatic one by as much again. */
export const AUTO_SCROLL_DEFER_MS = 300;
/** How long a scroll we started counts as ours rather than the user's. */
export const PROGRAMMATIC_SCROLL_MS = 400;

export function isFullyInViewport(
  row: { offset: number; rowHeight: number },
  view: { scrollTop: number; viewportHeight: number },
): boolean {
  return row.offset >= view.scrollTop && row.offset + row.rowHeight <= view.scrollTop + view.viewportHeight;
}

export function shouldDeferAutoScroll(input: {
  now: number;
  lastUserScrollAt: number;
  deferMs: number;
}): boolean {
  return input.now - input.lastUserScrollAt < input.deferMs;
}

function prefersReducedMotion(): boolean {
  return (
    typeof window.matchMedia === "function" && window.matchMedia("(prefers-reduced-motion: reduce)").matches
  );
}

/**
 * The pane's scroll container and who scrolled it last: a scroll we start
 * marks the next 400 ms as ours, so it is not taken for the user's.
 */
export class PaneScrollTracker {
  container: HTMLElement | null = null;
  /** When the user last scrolled (epoch ms); 0 for never. */
  lastUserScrollAt = 0;
  private programmaticUntil = 0;

  attach(node: HTMLElement | null): void {
    this.container = node;
  }

  noteScrollEvent(now: number = Date.now()): void {
    if (now >= this.programmaticUntil) this.lastUserScrollAt = now;
  }

  /** Scrolls by `delta` px, animated, only when the content can scroll. */
  scrollBy(delta: number, now: number = Date.now()): void {
    const node = this.container;
    if (!node || node.scrollHeight <= node.clientHeight) return;
    this.programmaticUntil = now + PROGRAMMATIC_SCROLL_MS;
    node.scrollBy({ top: delta, behavior: "smooth" });
  }

  /** Puts content offset `top` at the top of the pane. */
  scrollTo(top: number, now: number = Date.now()): void {
    const node = this.container;
    if (!node) return;
    this.programmaticUntil = now + PROGRAMMATIC_SCROLL_MS;
    node.scrollTo({ top, behavior: prefersReducedMotion() ? "auto" : "smooth" });
  }
}
