import { createLogger } from "../../observability/logger";
import type { StoredAccount } from "../../models/storedAccount";
import type { TokenStore } from "../tokenStore/tokenStore";
import { storedToVault } from "./accountMerge";
import type { VaultAccount } from "./vaultRecords";

const log = createLogger("corvanta.vault");

/** The record to push for an account, with the provider secrets its record needs from the token store. */
export async function buildVaultAccountForPush(
  account: StoredAccount,
  tokenStore: Pick<TokenStore, "loadProtonSecrets" | "loadTutaSecrets">,
  version = 0,
): Promise<VaultAccount> {
  if (account.provider === "tuta") {
    return storedToVault(account, version, { tutaSecrets: await tokenStore.loadTutaSecrets(account.id) });
  }
  if (account.provider === "proton" && typeof tokenStore.loadProtonSecrets === "function") {
    const protonSecrets = await tokenStore.loadProtonSecrets(account.id);
    // Only the shape of what was found, never a value.
    log.info(
      `[vaultSync] proton secrets for ${account.id}: found=${protonSecrets !== null} mailboxPass=${Boolean(protonSecrets?.mailboxPass)}`,
    );
    return storedToVault(account, version, { protonSecrets });
  }
  return storedToVault(account, version);
}
