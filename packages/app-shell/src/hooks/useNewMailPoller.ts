import { useEffect } from "react";

import { systemClock } from "@corvanta/core/sync/clock";

import { registerShellHooks } from "../shells/shellSlots";
import { getAppStateSource } from "../startup/appState";
import { shouldProactivelySync } from "../startup/powerAccess";
import { getSyncEngine, hasSyncEngine } from "../startup/syncEngineRegistry";
import { useInboxStore } from "../stores/inboxStore";
import { NewMailPoller } from "./newMailPoller";

/** Changes only when accounts come or go: a refreshed adapter must not restart the timers. */
function accountSetKey(state: ReturnType<typeof useInboxStore.getState>): string {
  return state.accounts
    .map(({ account }) => `${account.id}:${account.provider}`)
    .sort()
    .join(",");
}

/**
 * Keeps mail fresh for accounts without push: a pull every minute, push
 * backstops every third, and a full resync when the window comes back.
 * Mounted once, by the inbox shell.
 */
export function useNewMailPoller(): void {
  const key = useInboxStore(accountSetKey);
  useEffect(() => {
    if (key === "" || !hasSyncEngine()) return undefined;
    const engine = getSyncEngine();
    const poller = new NewMailPoller({
      accounts: () => useInboxStore.getState().accounts,
      pushDisabledAccountIds: () => useInboxStore.getState().pushDisabledAccountIds,
      setSyncSkipUntil: (accountId, until) =>
        useInboxStore.getState().setAccountSyncSkipUntil(accountId, until),
      shouldProactivelySync,
      engine,
      subscribeAppState: (listener) => getAppStateSource().subscribe(listener),
      clock: systemClock,
    });
    return () => poller.dispose();
  }, [key]);
}

/** Mounts the poller with the inbox shell. */
export function registerNewMailPoller(): void {
  registerShellHooks("inbox", useNewMailPoller);
}
