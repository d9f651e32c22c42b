import type { AccountSyncStatus } from "@corvanta/core/sync/syncStatus";

/** How often the indicator's dot changes between full and faded. */
export const SYNC_BLINK_MS = 800;

/** The accounts that are fetching mail now. */
export function computeSyncIndicatorAccountIds(
  statusByAccount: ReadonlyMap<string, Pick<AccountSyncStatus, "state">>,
): string[] {
  const ids: string[] = [];
  for (const [id, status] of statusByAccount)
    if (status.state === "bootstrapping" || status.state === "syncing") ids.push(id);
  return ids;
}

export function syncIndicatorLabel(count: number): string | null {
  if (count <= 0) return null;
  return count === 1 ? "Syncing\u2026" : `Syncing ${count} accounts\u2026`;
}

/** The indicator sits at the bar's right end, except while a draft is open there. */
export function shouldRenderRightClusterSyncIndicator(platform: string, isComposing: boolean): boolean {
  return platform !== "mobile" && !isComposing;
}
