import { encryptSecretBlob } from "./vaultCrypto";
import type { VaultAccount, VaultMutation } from "./vaultRecords";

/** An upsert's credentials sealed under the loaded vault key; throws "vault-locked" while it is locked. */
export async function encryptVaultUpsert(account: VaultAccount): Promise<VaultAccount> {
  const { secret = {}, ...record } = account;
  // The backend keeps the Proton secret it holds when a record brings none.
  if (account.provider === "proton" && Object.keys(secret).length === 0)
    return { ...record, secretCiphertext: "" };
  const secretCiphertext = await encryptSecretBlob(secret);
  if (!secretCiphertext) {
    throw new Error(
      `encryptVaultUpsert: empty ciphertext produced for account ${account.id} (${account.provider}) — vault likely locked at flush time`,
    );
  }
  return { ...record, secretCiphertext };
}

/** The outbox's transform: upserts encrypted, every other mutation as it is. */
export async function encryptForInit(mutation: VaultMutation): Promise<VaultMutation> {
  if (mutation.op !== "upsertAccount") return mutation;
  return { ...mutation, account: await encryptVaultUpsert(mutation.account) };
}

export async function encryptAccountsForInit(accounts: readonly VaultAccount[]): Promise<VaultAccount[]> {
  const sealed: VaultAccount[] = [];
  for (const account of accounts) sealed.push(await encryptVaultUpsert(account));
  return sealed;
}
