import { useState } from "react";

import { useTheme } from "@corvanta/ui/theme";

import type { PendingRemoteAccountAdd } from "../../stores/inbox/accountTypes";
import { useInboxStore } from "../../stores/inboxStore";
import { BannerShell, useBannerButtonStyle } from "./BannerShell";
import { groupRemoteAdds, remoteAddLine, type RemoteAddGroup } from "./bannerRules";

/** Brings the approved accounts down from the vault; installed by the vault's start-up. */
export type RemoteAccountFetcher = () => Promise<void>;

let fetcher: RemoteAccountFetcher | null = null;

export function registerRemoteAccountFetcher(next: RemoteAccountFetcher | null): void {
  fetcher = next;
}

export const hasRemoteAccountFetcher = (): boolean => fetcher !== null;

const store = () => useInboxStore.getState();

/**
 * Approves and accepts every account of the group, then lets the vault bring
 * them in; a failure puts the group back so the banner asks again.
 */
export async function addRemoteGroup(entries: readonly PendingRemoteAccountAdd[]): Promise<void> {
  for (const entry of entries) {
    store().markRemoteAccountApproved(entry.accountId);
    store().acceptPendingRemoteAccount(entry.accountId);
  }
  try {
    if (!fetcher) throw new Error("no vault to fetch accounts from");
    await fetcher();
  } catch (error) {
    console.warn("[remote-account-add] adding accounts failed:", error);
    for (const entry of entries) {
      store().unmarkRemoteAccountApproved(entry.accountId);
      store().addPendingRemoteAccount(entry);
    }
  }
}

function GroupRow({ group, topInset }: { group: RemoteAddGroup; topInset: number }) {
  const theme = useTheme();
  const [busy, setBusy] = useState(false);
  const secondary = useBannerButtonStyle();
  const primary = useBannerButtonStyle(true);
  const decline = () =>
    group.entries.forEach((entry) => store().declinePendingRemoteAccount(entry.accountId));
  const add = () => {
    setBusy(true);
    void addRemoteGroup(group.entries).finally(() => setBusy(false));
  };
  return (
    <div style={{ marginTop: topInset }}>
      <BannerShell tone="accent" label={`Accounts from ${group.device}`}>
        <div style={{ flex: 1, minWidth: 0 }}>
          <div style={{ fontWeight: theme.typography.weights.semibold, overflowWrap: "anywhere" }}>
            {remoteAddLine(group)}
          </div>
          <div style={{ color: theme.colors.textMuted }}>Add to this device?</div>
        </div>
        <button type="button" style={secondary} disabled={busy} onClick={decline}>
          Not now
        </button>
        <button type="button" style={primary} disabled={busy} onClick={add}>
          {busy ? "Adding\u2026" : "Add to this device"}
        </button>
      </BannerShell>
    </div>
  );
}

/** One banner per device that put accounts into the vault which this device has not taken yet. */
export function RemoteAccountAddBanner({ topInset = 0 }: { topInset?: number }) {
  const pending = useInboxStore((state) => state.pendingRemoteAccountAdds);
  if (pending.length === 0) return null;
  return (
    <>
      {groupRemoteAdds(pending).map((group, index) => (
        <GroupRow key={group.device} group={group} topInset={index === 0 ? topInset : 0} />
      ))}
    </>
  );
}
