import { registerImapIdleSources } from "../hooks/useImapIdle";
import { useInboxStore } from "../stores/inboxStore";
import { getSyncEngine } from "./syncEngineRegistry";

/** Feeds the IDLE hook from the inbox store's accounts and the sync engine's pulls. */
export function registerStartupImapIdleSources(): void {
  registerImapIdleSources({
    getAccounts: () =>
      useInboxStore.getState().accounts.map(({ account, adapter, locked }) => ({
        id: account.id,
        email: account.email,
        provider: account.provider,
        locked: locked === true,
        adapter,
      })),
    subscribe: (listener) => useInboxStore.subscribe(listener),
    pullChanges: (accountId) => getSyncEngine().pullChanges(accountId),
    setPushDisabled: (accountId, disabled) => useInboxStore.getState().setPushDisabled(accountId, disabled),
    refreshTrackedFolderIds: (accountId) => getSyncEngine().refreshTrackedFolderIds(accountId),
  });
}
