import { useEffect, useState } from "react";

/** How long the page must go without the user's input before the composer loads its editor ahead. */
export const EDITOR_STANDBY_DELAY_MS = 3_000;

/**
 * What the user does with the page. Scrolling is heard in the capture phase,
 * as a scrolled list's events do not bubble.
 */
const USER_INPUT = ["keydown", "pointerdown", "wheel", "scroll"] as const;

/**
 * True once the editor should be loaded ahead of a draft: a draft is open, or
 * the user has left the page alone for a while and it is idle. Loading the
 * editor's scripts holds the page for some tens of milliseconds, so it never
 * sits on the way to the first screen, and it waits for a pause in the
 * user's scrolling or typing rather than dropping frames of it.
 */
export function useEditorStandby(draftOpen: boolean): boolean {
  const [wanted, setWanted] = useState(draftOpen);
  if (draftOpen && !wanted) setWanted(true);
  useEffect(() => {
    if (wanted) return undefined;
    let idle: number | undefined;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const whenStill = () => {
      clearTimeout(timer);
      if (idle !== undefined) cancelIdleCallback(idle);
      idle = undefined;
      timer = setTimeout(() => {
        if (typeof requestIdleCallback === "function")
          idle = requestIdleCallback(() => setWanted(true), { timeout: EDITOR_STANDBY_DELAY_MS });
        else setWanted(true);
      }, EDITOR_STANDBY_DELAY_MS);
    };
    const options = { capture: true, passive: true };
    for (const kind of USER_INPUT) window.addEventListener(kind, whenStill, options);
    whenStill();
    return () => {
      for (const kind of USER_INPUT) window.removeEventListener(kind, whenStill, options);
      clearTimeout(timer);
      if (idle !== undefined) cancelIdleCallback(idle);
    };
  }, [wanted]);
  return wanted;
}
