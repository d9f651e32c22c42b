import { useEffect, useState, type RefObject } from "react";

/** Frames to wait for the first body before the others start anyway (it may have no frame of its own). */
const FIRST_BODY_WAIT_FRAMES = 12;

interface Shown {
  key: string;
  /** Whether the first body has loaded (or waited long enough) and the rest may follow. */
  released: boolean;
  ids: ReadonlySet<string>;
}

/**
 * Says which open cards may draw their bodies now. Each body is a frame of
 * its own, and creating ten of them in one go blocks the window for a long
 * task while the card the reader looks at waits for the others. So the first
 * in `order` (the message the thread opened on) is drawn at once, and once
 * its frame has loaded (or after a few frames) the rest follow one per
 * animation frame, in order. A body once drawn stays; a new `key` (another
 * thread) starts over.
 */
export function useProgressiveBodies(
  list: RefObject<HTMLElement | null>,
  key: string,
  order: readonly string[],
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
  const next = released ? (order.find((id) => !ids.has(id)) ?? null) : null;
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
    if (next === null) return undefined;
    const frame = requestAnimationFrame(() =>
      setState((previous) =>
        previous.key === key ? { ...previous, ids: new Set([...previous.ids, next]) } : previous,
      ),
    );
    return () => cancelAnimationFrame(frame);
  }, [key, next]);

  return (id) => id === first || ids.has(id);
}
