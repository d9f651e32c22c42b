import type { SyncState, SyncStatusMap } from "@corvanta/core/sync/syncStatus";

import { getCredentialRecovery } from "./credentialRecovery";
import { getInboxAccounts } from "./inboxAccountsPort";
import { getSyncEngine, hasSyncEngine } from "./syncEngineRegistry";

let connected: (() => void) | null = null;

async function recoverOrFlag(accountId: string): Promise<void> {
  const recovery = getCredentialRecovery();
  const outcome = await recovery.recover(accountId).catch(() => "failed" as const);
  if (outcome !== "failed") return;
  if (recovery.isInReconnectCooldown(accountId)) {
    console.info(`[syncStatusBridge] reconnect-cooldown suppressed flipper accountId=${accountId}`);
    return;
  }
  getInboxAccounts().setAccountNeedsReconnect(accountId, true);
}

/** Copies each snapshot into the store; `previous` holds each account's last state. */
function applySnapshot(statuses: SyncStatusMap, previous: Map<string, SyncState>): void {
  const store = getInboxAccounts();
  for (const [accountId, status] of statuses) {
    const before = previous.get(accountId);
    previous.set(accountId, status.state);
    try {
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
