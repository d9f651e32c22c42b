import { registerImapIdleSources } from "../hooks/useImapIdle";
import { getInboxAccounts } from "./inboxAccountsPort";
import { getSyncEngine } from "./syncEngineRegistry";

/** Feeds the IDLE hook from the inbox store's accounts and the sync engine's pulls. */
export function registerStartupImapIdleSources(): void {
  const store = getInboxAccounts();
  registerImapIdleSources({
    getAccounts: () =>
      store.accounts().map(({ account, adapter, locked }) => ({
        id: account.id,
        email: account.email,
        provider: account.provider,
        locked: locked === true,
        adapter,
      })),
    subscribe: (listener) => store.subscribe(listener),
    pullChanges: (accountId) => getSyncEngine().pullChanges(accountId),
    setPushDisabled: (accountId, disabled) => store.setPushDisabled(accountId, disabled),
  });
}
