import type { BackendAccountsSummary } from "@corvanta/core/platform/backend/backendAccounts";

import type { ConnectedAccount } from "../stores/inbox/accountTypes";

/** Providers the backend's registry knows every account of; others are never swept. */
const SWEPT_PROVIDERS: ReadonlySet<string> = new Set(["gmail", "google", "fastmail", "microsoft", "imap"]);

export interface StaleAccountPartition {
  /** A second local row for an address whose other row the backend holds: removed here. */
  orphanedDuplicates: string[];
  /** The backend holds the same address under another id: logged, the local id stays canonical. */
  drifted: string[];
  /** Its refresh token lived on the backend, which no longer holds it: removed here. */
  unrecoverableOrphans: string[];
  /** Unknown to the backend: the user must reconnect it. */
  stale: string[];
}

// "gmail" is the retired name of "google": the same account either way.
const sameProvider = (provider: string): string => (provider === "gmail" ? "google" : provider);
const addressKey = (provider: string, email: string): string =>
  `${sameProvider(provider)}\n${email.trim().toLowerCase()}`;

/** Sorts the device's accounts the backend no longer lists into what the sweep does with each. */
export function partitionStaleAccounts(
  entries: readonly ConnectedAccount[],
  backend: BackendAccountsSummary,
): StaleAccountPartition {
  const partition: StaleAccountPartition = {
    orphanedDuplicates: [],
    drifted: [],
    unrecoverableOrphans: [],
    stale: [],
  };
  const heldLocally = new Set(
    entries
      .filter((entry) => backend.ids.has(entry.account.id))
      .map((entry) => addressKey(entry.account.provider, entry.account.email)),
  );
  const heldByBackend = new Set(
    backend.accounts.map((account) => addressKey(account.provider, account.email)),
  );
  for (const { account, needsReconnect } of entries) {
    if (needsReconnect === true || !SWEPT_PROVIDERS.has(account.provider) || backend.ids.has(account.id))
      continue;
    const key = addressKey(account.provider, account.email);
    if (heldLocally.has(key)) partition.orphanedDuplicates.push(account.id);
    else if (heldByBackend.has(key)) partition.drifted.push(account.id);
    else if (account.tokens.source === "backend") partition.unrecoverableOrphans.push(account.id);
    else partition.stale.push(account.id);
  }
  return partition;
}
