import { useEffect, useMemo, useState, type RefObject } from "react";

/** Frames to wait for the first body before the others start anyway (it may have no frame of its own). */
const FIRST_BODY_WAIT_FRAMES = 12;
/** The longest a body out of view waits for an idle slot before it is drawn anyway. */
const IDLE_WAIT_MS = 2000;

interface Shown {
  key: string;
  /** Whether the first body has loaded (or waited long enough) and the rest may follow. */
  released: boolean;
  ids: ReadonlySet<string>;
}

/** Where the pane shows the cards: its scroll container, or none yet. */
export interface BodyViewport {
  readonly container: HTMLElement | null;
}

const NO_VIEWPORT: BodyViewport = { container: null };

/** The list's cards by message id, read once for a pass over the waiting ones. */
const cardsOf = (list: HTMLElement | null) =>
  new Map(
    [...(list?.querySelectorAll<HTMLElement>("[data-thread-card]") ?? [])].map((card) => [
      card.dataset.threadCard,
      card,
    ]),
  );

/** Whether the card is in the pane's view or within one view's height of it; with no pane, every card is. */
export function isNearView(card: HTMLElement | null, container: HTMLElement | null): boolean {
  if (!card || !container) return true;
  const view = container.getBoundingClientRect();
  const box = card.getBoundingClientRect();
  const margin = view.height;
  return box.bottom >= view.top - margin && box.top <= view.bottom + margin;
}

/** Runs `run` in the window's next idle slot, or after `IDLE_WAIT_MS` at the latest; returns the canceller. */
function whenIdle(run: () => void): () => void {
  if (typeof requestIdleCallback === "function") {
    const handle = requestIdleCallback(run, { timeout: IDLE_WAIT_MS });
    return () => cancelIdleCallback(handle);
  }
  const timer = setTimeout(run, 0);
  return () => clearTimeout(timer);
}

/**
 * Says which open cards may draw their bodies now. Each body is a frame of
 * its own, and creating one (the engine making its document) is a long task
 * the window cannot draw through. So the first in `order` (the message the
 * thread opened on) is drawn at once; once its frame has loaded (or after a
 * few frames) the rest follow one at a time, in order: a card in or near the
 * pane's view in the next animation frame, the others in idle slots, or
 * sooner once a scroll brings them near. A body once drawn stays; a new
 * `key` (another thread) starts over.
 */
export function useProgressiveBodies(
  list: RefObject<HTMLElement | null>,
  key: string,
  order: readonly string[],
  viewport: BodyViewport = NO_VIEWPORT,
): (id: string) => boolean {
  const first = order[0] ?? null;
  const fresh = (): Shown => ({ key, released: false, ids: new Set(first === null ? [] : [first]) });
  const [state, setState] = useState<Shown>(fresh);
  let current = state;
  if (state.key !== key) {
    current = fresh();
    setState(current);
  }
  const { released, ids } = current;
  const pending = useMemo(() => (released ? order.filter((id) => !ids.has(id)) : []), [released, ids, order]);
  const waiting = !released && order.some((id) => id !== first);

  useEffect(() => {
    if (!waiting) return undefined;
    const node = list.current;
    let frame = 0;
    let waited = 0;
    const release = () =>
      setState((previous) => (previous.key === key ? { ...previous, released: true } : previous));
    const wait = () => {
      waited += 1;
      if (waited >= FIRST_BODY_WAIT_FRAMES) release();
      else frame = requestAnimationFrame(wait);
    };
    const isFirstBody = (frame: HTMLIFrameElement) =>
      !!frame.srcdoc && frame.closest<HTMLElement>("[data-thread-card]")?.dataset.threadCard === first;
    const loadedAlready = [...(node?.querySelectorAll("iframe") ?? [])].some(
      (frame) => isFirstBody(frame) && frame.contentDocument?.readyState === "complete",
    );
    if (loadedAlready) {
      release();
      return undefined;
    }
    // Load events do not bubble, but a capturing listener on an ancestor sees them.
    const onLoad = (event: Event) => {
      if (event.target instanceof HTMLIFrameElement && isFirstBody(event.target)) release();
    };
    node?.addEventListener("load", onLoad, true);
    frame = requestAnimationFrame(wait);
    return () => {
      node?.removeEventListener("load", onLoad, true);
      cancelAnimationFrame(frame);
    };
  }, [list, key, first, waiting]);

  useEffect(() => {
    const next = pending[0];
    if (next === undefined) return undefined;
    let container: HTMLElement | null = null;
    const draw = (id: string) =>
      setState((previous) =>
        previous.key === key ? { ...previous, ids: new Set([...previous.ids, id]) } : previous,
      );
    const nearOne = () => {
      const cards = cardsOf(list.current);
      return pending.find((id) => isNearView(cards.get(id) ?? null, container));
    };
    let cancelIdle: (() => void) | null = null;
    const onScroll = () => {
      const near = nearOne();
      if (near !== undefined) draw(near);
    };
    const frame = requestAnimationFrame(() => {
      container = viewport.container;
      const near = nearOne();
      if (near !== undefined) {
        draw(near);
        return;
      }
      container?.addEventListener("scroll", onScroll, { passive: true });
      cancelIdle = whenIdle(() => draw(nearOne() ?? next));
    });
    return () => {
      cancelAnimationFrame(frame);
      cancelIdle?.();
      container?.removeEventListener("scroll", onScroll);
    };
  }, [list, key, pending, viewport]);

  return (id) => id === first || ids.has(id);
}
