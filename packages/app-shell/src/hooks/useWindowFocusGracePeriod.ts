import { useCallback, useEffect, useRef } from "react";

type FocusEventTarget = Pick<Window, "addEventListener" | "removeEventListener">;

/** Whether the window reports its own focus and blur. */
export function windowFocusGraceEventsSupported(target: unknown): target is FocusEventTarget {
  const candidate = target as Partial<FocusEventTarget> | null;
  return (
    typeof candidate?.addEventListener === "function" && typeof candidate.removeEventListener === "function"
  );
}

/**
 * True for `ms` after each window focus or blur: the web view re-applies hover
 * when focus comes back, and hover effects in that moment would flash.
 */
export function useWindowFocusGracePeriod(ms = 500, target: unknown = window): () => boolean {
  const until = useRef(0);
  useEffect(() => {
    if (!windowFocusGraceEventsSupported(target)) return undefined;
    const mark = () => {
      until.current = Date.now() + ms;
    };
    target.addEventListener("focus", mark);
    target.addEventListener("blur", mark);
    return () => {
      target.removeEventListener("focus", mark);
      target.removeEventListener("blur", mark);
    };
  }, [ms, target]);
  return useCallback(() => Date.now() < until.current, []);
}
