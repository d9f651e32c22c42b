import { useSyncExternalStore } from "react";

/** What the vault's sync reports about itself. */
export interface VaultSyncStatus {
  pendingCount: number;
  lastError: string | null;
  /** Epoch ms of the last successful sync; null before the first. */
  lastSyncedAt: number | null;
}

export interface VaultStatusSource {
  get(): VaultSyncStatus;
  subscribe(listener: () => void): () => void;
}

let source: VaultStatusSource | null = null;

/** Installed by the vault's start-up; until then the menu shows no vault line. */
export function registerVaultStatusSource(next: VaultStatusSource | null): void {
  source = next;
}

const noSubscription = () => () => undefined;
const nothing = () => null;

/** The vault's status while a source is registered, else null. */
export function useVaultSyncStatus(): VaultSyncStatus | null {
  const current = source;
  return useSyncExternalStore(current?.subscribe ?? noSubscription, current?.get ?? nothing);
}

/** The avatar menu's vault line: pending changes, an error, never, or how long ago. */
export function vaultStatusLine(status: VaultSyncStatus, nowMs: number): string {
  if (status.pendingCount > 0)
    return `Syncing ${status.pendingCount} change${status.pendingCount === 1 ? "" : "s"}\u2026`;
  if (status.lastError) return "Cloud sync error \u2014 will retry";
  if (status.lastSyncedAt === null) return "Cloud sync: not synced yet";
  const seconds = Math.max(0, (nowMs - status.lastSyncedAt) / 1000);
  if (seconds < 10) return "Cloud sync: up to date";
  if (seconds < 60) return `Cloud sync: ${Math.round(seconds)}s ago`;
  const minutes = Math.round(seconds / 60);
  if (minutes < 60) return `Cloud sync: ${minutes}m ago`;
  const hours = Math.round(seconds / 3600);
  if (hours < 24) return `Cloud sync: ${hours}h ago`;
  return `Cloud sync: ${Math.round(seconds / 86_400)}d ago`;
}
