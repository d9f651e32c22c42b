import { useEffect, useState } from "react";

/** How long after the inbox shows the composer waits before it loads its editor ahead. */
export const EDITOR_STANDBY_DELAY_MS = 3_000;

/**
 * True once the editor should be loaded ahead of a draft: a draft is open, or
 * the inbox has shown for a while and the page is idle, so loading the
 * editor's scripts never sits on the way to the first screen.
 */
export function useEditorStandby(draftOpen: boolean): boolean {
  const [wanted, setWanted] = useState(draftOpen);
  if (draftOpen && !wanted) setWanted(true);
  useEffect(() => {
    if (wanted) return undefined;
    let idle: number | undefined;
    const timer = setTimeout(() => {
      if (typeof requestIdleCallback === "function")
        idle = requestIdleCallback(() => setWanted(true), { timeout: EDITOR_STANDBY_DELAY_MS });
      else setWanted(true);
    }, EDITOR_STANDBY_DELAY_MS);
    return () => {
      clearTimeout(timer);
      if (idle !== undefined) cancelIdleCallback(idle);
    };
  }, [wanted]);
  return wanted;
}
