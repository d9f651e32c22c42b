import { registerSignOutWipe } from "../stores/inbox/removal/signOutWipe";
import { registerVaultAccountDeletes } from "../stores/inbox/removal/vaultAccountDeletes";
import { useInboxStore } from "../stores/inboxStore";
import { registerUnregisteredVaultAccountHandler } from "../vault/unregisteredAccount";
import { deleteAccountOnVault, pushAccountDelete } from "../vault/vaultPush";

/**
 * Account removal reaches the vault (a delete now, else one queued in its
 * outbox), the sign-out wipes the device, and an account the backend does
 * not know for this user leaves this device quietly.
 */
export function registerAccountRemovalWiring(): void {
  registerVaultAccountDeletes({
    deleteAccountOnVault,
    pushAccountDelete: async (accountId, identity) => pushAccountDelete(accountId, identity),
  });
  registerUnregisteredVaultAccountHandler((account) =>
    useInboxStore.getState().removeAccountFromDeviceOnly(account.id, { silent: true }),
  );
  registerSignOutWipe();
}
