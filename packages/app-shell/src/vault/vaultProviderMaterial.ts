import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import type { TokenStore } from "@corvanta/core/platform/tokenStore/tokenStore";
import { protonMailboxPassFromVaultSecret } from "@corvanta/core/platform/vault/accountMerge";
import { tutaSecretsFromVaultSecret } from "@corvanta/core/platform/vault/tutaVaultSecrets";
import type { VaultAccount } from "@corvanta/core/platform/vault/vaultRecords";

const NO_PUSH = { suppressVaultPush: true } as const;

/** The vault's Proton passphrase into the token store when it differs from the stored one. */
export async function restoreProtonMaterial(
  account: StoredAccount,
  record: VaultAccount,
  tokenStore: TokenStore,
): Promise<void> {
  if (account.provider !== "proton" || typeof tokenStore.loadProtonSecrets !== "function") return;
  const vaultPass = protonMailboxPassFromVaultSecret(record.secret);
  const stored = await tokenStore.loadProtonSecrets(account.id);
  if (!vaultPass || vaultPass === stored?.mailboxPass) return;
  await tokenStore.save(account, NO_PUSH);
  await tokenStore.saveProtonSecrets(account.id, { mailboxPass: vaultPass }, NO_PUSH);
}

/** The vault's Tuta re-login material, when the record carries it. */
export async function restoreTutaMaterial(
  account: StoredAccount,
  record: VaultAccount,
  tokenStore: TokenStore,
): Promise<void> {
  const secrets = tutaSecretsFromVaultSecret(record.secret);
  if (account.provider !== "tuta" || !secrets) return;
  await tokenStore.save(account, NO_PUSH);
  await tokenStore.saveTutaSecrets(account.id, secrets, NO_PUSH);
}

/** Why a Proton account added from the vault is locked. */
export function protonLockReason(account: StoredAccount): string {
  if (!account.proton) return "missing-proton-metadata";
  if (account.proton.mailboxPassInKeychain !== true) return "no-mailbox-passphrase";
  return "unlock-failed";
}
