/** The identity the vault knows an account by. */
export interface VaultAccountIdentity {
  provider: string;
  email: string;
}

/**
 * What removal asks of the vault: delete the account now, or queue the delete
 * in the vault's outbox so it is retried across restarts.
 */
export interface VaultAccountDeletes {
  deleteAccountOnVault(accountId: string, identity: VaultAccountIdentity): Promise<void>;
  pushAccountDelete(accountId: string, identity: VaultAccountIdentity): Promise<void>;
}

// Until the vault client registers, nothing can reach the vault: say so and carry on.
const unregistered: VaultAccountDeletes = {
  deleteAccountOnVault: async (accountId) =>
    console.info(`[accountRemoval] no vault client registered; ${accountId} is removed on this device only`),
  pushAccountDelete: async () => undefined,
};

let deletes: VaultAccountDeletes = unregistered;

export function registerVaultAccountDeletes(next: VaultAccountDeletes): void {
  deletes = next;
}

export function resetVaultAccountDeletes(): void {
  deletes = unregistered;
}

export const vaultAccountDeletes = (): VaultAccountDeletes => deletes;
