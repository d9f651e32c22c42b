import type { SyncState, SyncStatusMap } from "@corvanta/core/sync/syncStatus";

import { neighbour } from "../stores/inbox/inboxNeighbours";
import { useInboxStore } from "../stores/inboxStore";
import { getSyncEngine, hasSyncEngine } from "./syncEngineRegistry";

let connected: (() => void) | null = null;

/**
 * Asks the vault for another device's fresh credentials; only when that
 * fails is the user asked to reconnect. Without a vault it fails at once.
 */
async function recoverOrFlag(accountId: string): Promise<void> {
  const recover = neighbour("attemptVaultRecovery");
  const outcome = recover ? await recover(accountId).catch(() => "failed" as const) : "failed";
  if (outcome !== "failed") return;
  if (neighbour("inReconnectCooldown")?.(accountId)) {
    neighbour("breadcrumb")?.("sync", "reconnect-cooldown suppressed flipper", {
      accountId,
      site: "syncStatusBridge",
    });
    return;
  }
  useInboxStore.getState().setAccountNeedsReconnect(accountId, true);
}

/** Copies each snapshot into the store; `previous` holds each account's last state. */
function applySnapshot(statuses: SyncStatusMap, previous: Map<string, SyncState>): void {
  for (const [accountId, status] of statuses) {
    const before = previous.get(accountId);
    previous.set(accountId, status.state);
    try {
      const store = useInboxStore.getState();
      store.setCachedSyncStatus(accountId, status);
      if (status.state === "auth_required") {
        // Only on entering the state: every later status change while it
        // stays there would start another vault pull.
        if (before !== "auth_required") void recoverOrFlag(accountId);
      } else if (status.state === "idle" || status.state === "bootstrapping") {
        store.setAccountNeedsReconnect(accountId, false);
      }
    } catch (error) {
      console.warn("[syncStatusBridge] sync status subscriber threw:", error);
    }
  }
}

/**
 * Connects the engine's status bus to the inbox store once an engine exists;
 * both the engine's and the reconciler's start-up call it, so the order of
 * the two does not matter. False while no engine is registered.
 */
export function wireSyncStatusToStore(): boolean {
  if (connected) return true;
  if (!hasSyncEngine()) return false;
  const previous = new Map<string, SyncState>();
  connected = getSyncEngine().subscribe((statuses) => applySnapshot(statuses, previous));
  return true;
}

export function unwireSyncStatusFromStore(): void {
  connected?.();
  connected = null;
}
