import { useCallback, useEffect, useRef, useState } from "react";

/**
 * Whether the window is maximised, read on mount and after every resize
 * (the host sends no event of its own), and whenever `refresh` is called.
 * Only the newest answer counts, so a slow early read cannot undo a later one.
 */
export function useWindowMaximized(isMaximized: () => Promise<boolean>): {
  maximized: boolean;
  refresh: () => void;
} {
  const [maximized, setMaximized] = useState(false);
  const latestRead = useRef(0);
  const mounted = useRef(false);

  const refresh = useCallback(() => {
    const read = ++latestRead.current;
    isMaximized().then(
      (answer) => {
        if (mounted.current && read === latestRead.current) setMaximized(answer);
      },
      (error: unknown) => console.warn("[window] is_maximized failed:", error),
    );
  }, [isMaximized]);

  useEffect(() => {
    mounted.current = true;
    refresh();
    window.addEventListener("resize", refresh);
    return () => {
      mounted.current = false;
      window.removeEventListener("resize", refresh);
    };
  }, [refresh]);

  return { maximized, refresh };
}
