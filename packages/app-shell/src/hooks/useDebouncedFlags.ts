import { useEffect, useMemo, useRef, useState } from "react";

export const RECONNECT_DEBOUNCE_MS = 5_000;
export const ERROR_BADGE_DEBOUNCE_MS = 90_000;

/**
 * A flag shown only once it stayed set for `delayMs`; cleared at once.
 * `setAtMount` says whether a flag already set at mount shows at once.
 */
function useSustainedFlag(flag: boolean, delayMs: number, setAtMount: boolean): boolean {
  const [shown, setShown] = useState(() => setAtMount && flag);
  const [previous, setPrevious] = useState(flag);
  if (previous !== flag) {
    // Cleared at once: the next time it is set waits the full delay again.
    setPrevious(flag);
    if (!flag) setShown(false);
  }
  useEffect(() => {
    if (!flag || shown) return undefined;
    const timer = setTimeout(() => setShown(true), delayMs);
    return () => clearTimeout(timer);
    // `shown` is left out on purpose: showing the flag must not restart its timer.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [flag, delayMs]);
  return flag && shown;
}

/** A reconnect prompt that a passing hiccup never shows; one already due at mount shows at once. */
export function useDebouncedNeedsReconnect(flag: boolean, delayMs = RECONNECT_DEBOUNCE_MS): boolean {
  return useSustainedFlag(flag, delayMs, true);
}

/** A lock at mount is usually an account still being opened: it shows only after the delay. */
export function useDebouncedLocked(locked: boolean, delayMs = RECONNECT_DEBOUNCE_MS): boolean {
  return useSustainedFlag(locked, delayMs, false);
}

/**
 * The ids that stayed flagged for `delayMs`, those flagged at mount at once;
 * an id whose flag clears leaves the result at once.
 */
export function useDebouncedFlaggedIdSet(
  flaggedIds: ReadonlySet<string> | readonly string[],
  delayMs = ERROR_BADGE_DEBOUNCE_MS,
): ReadonlySet<string> {
  const flagged = useMemo(() => new Set(flaggedIds), [flaggedIds]);
  const key = [...flagged].sort().join("\n");
  const [shown, setShown] = useState<ReadonlySet<string>>(() => flagged);
  const [previousKey, setPreviousKey] = useState(key);
  if (previousKey !== key) {
    // An id whose flag cleared must wait the full delay when it comes back.
    setPreviousKey(key);
    const kept = new Set([...shown].filter((id) => flagged.has(id)));
    if (kept.size !== shown.size) setShown(kept);
  }
  const timers = useRef(new Map<string, ReturnType<typeof setTimeout>>());

  useEffect(() => {
    const pending = timers.current;
    for (const [id, timer] of pending)
      if (!flagged.has(id)) {
        clearTimeout(timer);
        pending.delete(id);
      }
    for (const id of flagged) {
      if (pending.has(id)) continue;
      pending.set(
        id,
        setTimeout(() => {
          pending.delete(id);
          setShown((current) => (current.has(id) ? current : new Set([...current, id])));
        }, delayMs),
      );
    }
    // Keyed by the set's content: a new array with the same ids changes nothing.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key, delayMs]);

  useEffect(() => {
    const pending = timers.current;
    return () => {
      for (const timer of pending.values()) clearTimeout(timer);
      pending.clear();
    };
  }, []);

  return useMemo(() => new Set([...shown].filter((id) => flagged.has(id))), [shown, flagged]);
}

export interface ReconnectCandidate {
  account: { id: string };
  needsReconnect?: boolean;
}

/** The accounts whose reconnect flag stayed set for `delayMs`, in the list's order. */
export function useDebouncedNeedsReconnectList<T extends ReconnectCandidate>(
  accounts: readonly T[],
  delayMs = RECONNECT_DEBOUNCE_MS,
): T[] {
  const flaggedIds = useMemo(
    () => accounts.filter((entry) => entry.needsReconnect === true).map((entry) => entry.account.id),
    [accounts],
  );
  const shown = useDebouncedFlaggedIdSet(flaggedIds, delayMs);
  return useMemo(() => accounts.filter((entry) => shown.has(entry.account.id)), [accounts, shown]);
}
