import type { AccountSyncStatus } from "@corvanta/core/sync/syncStatus";

import type { PendingRemoteAccountAdd } from "../../stores/inbox/accountTypes";

/** The offline banner waits this long, so a short drop shows nothing. */
export const OFFLINE_BANNER_DELAY_MS = 5_000;

interface AccountLike {
  account: { id: string; email: string };
}

/** The account the reconnect banner names: mail first, then contacts, skipping the one dismissed. */
export function authBannerAccount<T extends AccountLike>(
  accounts: readonly T[],
  mailStatus: ReadonlyMap<string, Pick<AccountSyncStatus, "state">>,
  contactsStatus: ReadonlyMap<string, string>,
  dismissedId: string | null,
): T | null {
  const candidates = accounts.filter((entry) => entry.account.id !== dismissedId);
  return (
    candidates.find((entry) => mailStatus.get(entry.account.id)?.state === "auth_required") ??
    candidates.find((entry) => contactsStatus.get(entry.account.id) === "auth_required") ??
    null
  );
}

export interface OfflineText {
  headline: string;
  detail: string;
}

/** The offline banner's words, or null while everything is reachable. */
export function offlineText(networkUp: boolean, offlineAccounts: number): OfflineText | null {
  if (!networkUp)
    return { headline: "No network connection", detail: "Changes will sync when you reconnect." };
  if (offlineAccounts === 0) return null;
  return {
    headline: offlineAccounts === 1 ? "1 account offline" : `${offlineAccounts} accounts offline`,
    detail: "The provider is unreachable. Retrying when connectivity returns.",
  };
}

export interface RemoteAddGroup {
  device: string;
  entries: PendingRemoteAccountAdd[];
}

/** Pending remote additions by the adding device, devices in first-seen order. */
export function groupRemoteAdds(pending: readonly PendingRemoteAccountAdd[]): RemoteAddGroup[] {
  const groups = new Map<string, PendingRemoteAccountAdd[]>();
  for (const entry of pending) {
    const list = groups.get(entry.originDeviceLabel) ?? [];
    list.push(entry);
    groups.set(entry.originDeviceLabel, list);
  }
  return [...groups].map(([device, entries]) => ({ device, entries }));
}

export function remoteAddLine(group: RemoteAddGroup): string {
  const addresses = group.entries.map((entry) => entry.accountEmail);
  if (addresses.length === 1) return `${group.device} added ${addresses[0] ?? ""}`;
  return `${group.device} added ${addresses.length} accounts: ${addresses.join(", ")}`;
}

/** The vault merge question's body. */
export function vaultMergeBody(localCount: number, remoteCount: number): string {
  return (
    `This device has ${localCount} local account${localCount === 1 ? "" : "s"}, ` +
    `and your Corvanta vault has ${remoteCount}. How should we reconcile?`
  );
}

/** Google's read-write contacts scope; its read-only siblings do not let the user edit contacts. */
export const GOOGLE_CONTACTS_SCOPE = "https://www.googleapis.com/auth/contacts";

/** Whether to invite a Google account to reconnect with the scope that lets contacts be edited. */
export function shouldShowContactWriteBanner(
  account: { id: string; provider: string; tokens: { scope: string } },
  dismissed: Readonly<Record<string, true>>,
): boolean {
  if (account.provider !== "google" || dismissed[account.id]) return false;
  return !account.tokens.scope.split(/\s+/).includes(GOOGLE_CONTACTS_SCOPE);
}

/** The first unlocked account a scope banner's rule picks. */
export function scopeBannerAccount<T extends { account: { id: string }; locked?: boolean }>(
  accounts: readonly T[],
  shows: (account: T["account"]) => boolean,
): T | null {
  return accounts.find((entry) => entry.locked !== true && shows(entry.account)) ?? null;
}
