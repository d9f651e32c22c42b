import type { VaultStatusSource, VaultSyncStatus } from "../screens/Inbox/TopBar/vaultStatus";
import { getVaultSyncStatus } from "./vaultSession";

/** How often an open menu re-reads the vault's state; the outbox has no change events of its own. */
export const VAULT_STATUS_POLL_MS = 1_000;

const same = (a: VaultSyncStatus, b: VaultSyncStatus): boolean =>
  a.pendingCount === b.pendingCount && a.lastError === b.lastError && a.lastSyncedAt === b.lastSyncedAt;

function read(): VaultSyncStatus {
  const { pending, lastError, lastSyncedAt } = getVaultSyncStatus();
  return { pendingCount: pending, lastError, lastSyncedAt };
}

/**
 * The top bar's view of the vault session: the outbox's pending count, its last
 * error and the last successful sync. The same object is answered until one
 * of them changes, as a subscription's snapshot must be.
 */
export function createVaultStatusSource(pollMs = VAULT_STATUS_POLL_MS): VaultStatusSource {
  let current = read();
  const listeners = new Set<() => void>();
  let timer: ReturnType<typeof setInterval> | null = null;
  // False when nothing changed; a render's read never notifies, the poll does.
  const update = (): boolean => {
    const next = read();
    if (same(next, current)) return false;
    current = next;
    return true;
  };
  const refresh = () => {
    if (update()) listeners.forEach((listener) => listener());
  };
  return {
    get: () => {
      update();
      return current;
    },
    subscribe(listener) {
      listeners.add(listener);
      timer ??= setInterval(refresh, pollMs);
      return () => {
        listeners.delete(listener);
        if (listeners.size === 0 && timer !== null) {
          clearInterval(timer);
          timer = null;
        }
      };
    },
  };
}
