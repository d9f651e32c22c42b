import { createLogger } from "@corvanta/core/observability/logger";
import { quietSlot } from "@corvanta/core/platform/serviceRegistry";
import type { VaultAccount } from "@corvanta/core/platform/vault/vaultRecords";

/** Removes a local account the backend does not know for this user; the account-removal path registers it. */
export type UnregisteredVaultAccountHandler = (account: VaultAccount) => void | Promise<void>;

const log = createLogger("corvanta.vault.sync");

// Until the removal path exists the account stays: a wrong wipe loses more than a stale record.
const keepAndLog: UnregisteredVaultAccountHandler = (account) =>
  log.warn(
    `[vaultSync] unregistered account ${account.id} (${account.provider}) kept: no removal path registered`,
  );

const slot = quietSlot<UnregisteredVaultAccountHandler>(
  "registerUnregisteredVaultAccountHandler",
  keepAndLog,
);

export const registerUnregisteredVaultAccountHandler = slot.register;

export function handleUnregisteredVaultAccount(account: VaultAccount): void {
  void Promise.resolve()
    .then(() => slot.get()(account))
    .catch((error: unknown) =>
      log.warn(`[vaultSync] removing unregistered account ${account.id} failed: ${String(error)}`),
    );
}
