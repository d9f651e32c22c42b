import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { canonicalProvider } from "@corvanta/core/models/storedAccount";
import { createLogger } from "@corvanta/core/observability/logger";
import { claimAccountsForCurrentUser } from "@corvanta/core/platform/backend/accountClaims";
import { loadSessionToken } from "@corvanta/core/platform/backend/sessionToken";
import type { VaultSnapshot, VaultTombstone } from "@corvanta/core/platform/vault/vaultRecords";

import { pushAccount, pushAccountsBatch } from "./vaultPush";

const log = createLogger("corvanta.vault.apply");
const LOCAL_ONLY_PROVIDERS = new Set(["eds"]);

const identityKey = (provider: string, email: string): string =>
  `${canonicalProvider(provider)}|${email.toLowerCase()}`;

/** Whether the vault side (records or tombstones) names the account by id or by provider and address. */
function namedBy(
  entries: readonly { id: string; provider?: string; email?: string }[],
): (account: StoredAccount) => boolean {
  const ids = new Set(entries.map((entry) => entry.id));
  const identities = new Set(
    entries.flatMap((entry) =>
      entry.provider && entry.email ? [identityKey(entry.provider, entry.email)] : [],
    ),
  );
  return (account) => ids.has(account.id) || identities.has(identityKey(account.provider, account.email));
}

/** Device accounts that belong in the vault but a snapshot does not hold; tombstoned ones are gone, not lost. */
export function accountsAbsentFromSnapshot(
  locals: readonly StoredAccount[],
  snapshot: Pick<VaultSnapshot, "accounts">,
  tombstones: readonly VaultTombstone[] = [],
): StoredAccount[] {
  const inVault = namedBy(snapshot.accounts);
  const tombstoned = namedBy(tombstones);
  return locals.filter(
    (account) => !LOCAL_ONLY_PROVIDERS.has(account.provider) && !inVault(account) && !tombstoned(account),
  );
}

export const belongsInVault = (account: StoredAccount): boolean =>
  !LOCAL_ONLY_PROVIDERS.has(account.provider);

/**
 * A record the vault lost comes back from the device that holds it: claimed for the signed-in user,
 * sent at once, and through the outbox when that batch fails. An unclaimed account is never sent.
 */
export async function resurrectAbsentAccounts(absent: readonly StoredAccount[]): Promise<void> {
  if (absent.length === 0) return;
  for (const account of absent) {
    log.warn(
      `[vaultApply] local account ${account.id} (${account.email}) absent from vault snapshot — pushing to resurrect the vault row.`,
    );
  }
  const token = await loadSessionToken().catch(() => null);
  if (!token) {
    log.warn("[vaultApply] no session token: absent accounts are not re-sent");
    return;
  }
  const claimed = await claimAccountsForCurrentUser(absent, token);
  try {
    await pushAccountsBatch(claimed);
  } catch (error) {
    log.warn(`[vaultApply] resurrect batch failed; queueing each account: ${String(error)}`);
    for (const account of claimed) await pushAccount(account);
  }
}
