import { createLogger } from "../observability/logger";

export type SyncState = "idle" | "bootstrapping" | "syncing" | "auth_required" | "offline" | "error";

/** What the screens show of one account's synchronisation. */
export interface AccountSyncStatus {
  state: SyncState;
  pendingEnvelopes: number;
  pendingBodies: number;
  pendingImages: number;
  lastSyncedAt: Date | null;
  lastError: string | null;
}

export type SyncStatusMap = Map<string, AccountSyncStatus>;
export type SyncStatusListener = (statuses: SyncStatusMap) => void;

const log = createLogger("corvanta.sync");

function idleStatus(): AccountSyncStatus {
  return {
    state: "idle",
    pendingEnvelopes: 0,
    pendingBodies: 0,
    pendingImages: 0,
    lastSyncedAt: null,
    lastError: null,
  };
}

/** Every account's status, published synchronously to each listener on every change. */
export class SyncStatusBus {
  private readonly statuses: SyncStatusMap = new Map();
  private readonly listeners = new Set<SyncStatusListener>();

  get(accountId: string): AccountSyncStatus | null {
    const status = this.statuses.get(accountId);
    return status ? { ...status } : null;
  }

  snapshot(): SyncStatusMap {
    return new Map([...this.statuses].map(([id, status]) => [id, { ...status }]));
  }

  set(accountId: string, status: AccountSyncStatus): void {
    this.statuses.set(accountId, { ...status });
    this.publish();
  }

  /** Merges onto the current status, or onto the idle default for an account not seen yet. */
  patch(accountId: string, partial: Partial<AccountSyncStatus>): void {
    this.statuses.set(accountId, { ...(this.statuses.get(accountId) ?? idleStatus()), ...partial });
    this.publish();
  }

  subscribe(listener: SyncStatusListener): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  private publish(): void {
    for (const listener of [...this.listeners]) {
      try {
        // Each listener gets its own copy: one that mutates it cannot disturb the others.
        listener(this.snapshot());
      } catch (error) {
        log.error("[SyncStatusBus] listener threw:", error);
      }
    }
  }
}
