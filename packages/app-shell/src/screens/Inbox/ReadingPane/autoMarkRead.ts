import { useEffect, useRef } from "react";

export interface AutoMarkReadTimer {
  /** Starts, keeps or cancels the countdown for `key` after `seconds`. */
  update(key: string | null, seconds: number): void;
  dispose(): void;
}

/**
 * One countdown identified by its seconds and key: the same stamp again keeps
 * it running (so re-renders never restart it), a new stamp restarts it, and a
 * null key or no delay cancels it. It runs whatever `onFire` is current then.
 */
export function createAutoMarkReadTimer(onFire: () => void): AutoMarkReadTimer {
  let stamp: string | null = null;
  let handle: ReturnType<typeof setTimeout> | null = null;
  const cancel = () => {
    if (handle !== null) clearTimeout(handle);
    handle = null;
    stamp = null;
  };
  return {
    update(key, seconds) {
      if (key === null || !(seconds > 0)) {
        cancel();
        return;
      }
      const next = `${seconds}|${key}`;
      if (next === stamp) return;
      cancel();
      stamp = next;
      handle = setTimeout(() => {
        handle = null;
        onFire();
      }, seconds * 1000);
    },
    dispose: cancel,
  };
}

/** Runs `onFire` once `key` has stayed put for `seconds`; the latest callback wins. */
export function useAutoMarkRead(key: string | null, seconds: number, onFire: () => void): void {
  const latest = useRef(onFire);
  useEffect(() => {
    latest.current = onFire;
  });
  const timer = useRef<AutoMarkReadTimer | null>(null);
  useEffect(() => {
    const created = createAutoMarkReadTimer(() => latest.current());
    timer.current = created;
    return () => {
      created.dispose();
      timer.current = null;
    };
  }, []);
  useEffect(() => {
    timer.current?.update(key, seconds);
  }, [key, seconds]);
}
