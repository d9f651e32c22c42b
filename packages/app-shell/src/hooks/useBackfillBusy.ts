import { useEffect, useState } from "react";

import { getBackfillScheduler, hasBackfillScheduler } from "../sync/backfillScheduler";

export const IDLE_HIDE_MS = 1_200;

/**
 * The account's backfill spinner: on at once while a page runs, off 1.2 s
 * after the last one, so a burst of short pages shows as one steady spinner
 * and parked work never shows.
 */
export function useBackfillBusy(accountId: string | null): boolean {
  const [busy, setBusy] = useState(false);
  useEffect(() => {
    if (!accountId || !hasBackfillScheduler()) return undefined;
    const scheduler = getBackfillScheduler();
    let hide: ReturnType<typeof setTimeout> | null = null;
    const unsubscribe = scheduler.subscribe(() => {
      if (scheduler.isRunning(accountId)) {
        if (hide !== null) clearTimeout(hide);
        hide = null;
        setBusy(true);
        return;
      }
      hide ??= setTimeout(() => {
        hide = null;
        if (!scheduler.isRunning(accountId)) setBusy(false);
      }, IDLE_HIDE_MS);
    });
    return () => {
      unsubscribe();
      if (hide !== null) clearTimeout(hide);
    };
  }, [accountId]);
  return accountId !== null && busy;
}
