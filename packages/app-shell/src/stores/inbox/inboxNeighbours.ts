export type VaultRecoveryOutcome = "recovered" | "failed" | "in_cooldown";

/**
 * What the store asks of subsystems that start up around it. Each is
 * optional: a neighbour that has not registered is skipped, so the store
 * works from the first moments of a launch and in tests.
 */
export interface InboxNeighbours {
  clearInvalidGrantLock: (accountId: string) => Promise<void> | void;
  attemptVaultRecovery: (accountId: string) => Promise<VaultRecoveryOutcome>;
  enqueueWindowFillIfNeeded: (accountId: string, mailboxId: string, cutoffAt: number) => Promise<void> | void;
  drainPendingActions: (accountId: string) => void;
  drainOutbox: (accountId: string) => void;
  startReconnectCooldown: (accountId: string) => void;
  inReconnectCooldown: (accountId: string) => boolean;
  breadcrumb: (category: string, message: string, data?: Record<string, unknown>) => void;
  evictCalendarAndContacts: (accountId: string) => void;
  /** Account removal: the calendar adapter's cache, the contact engine and the Tuta bootstrap cache drop it. */
  deleteCalendarAdapterCacheEntry: (accountId: string) => void;
  evictContactEngine: (accountId: string) => void;
  forgetTutaBootstrap: (accountId: string) => void;
  resetCalendarAndContactsStatus: (accountId: string) => void;
  bootstrapCalendar: (accountId: string) => Promise<void> | void;
  openBackendSignIn: () => void;
  /** Withdraws the desktop notification of a message. */
  cancelMailNotification: (accountId: string, emailId: string) => Promise<void> | void;
  /** The activity tracker: background fills wait while the user is active. */
  userActivity: () => "idle" | "active" | "background";
  /** Search screen: whether results are showing, and clearing them. */
  searchShowing: () => boolean;
  clearSearch: () => void;
}

let neighbours: Partial<InboxNeighbours> = {};

/** Start-up and the neighbouring subsystems register what they provide; later calls add to it. */
export function registerInboxNeighbours(next: Partial<InboxNeighbours>): void {
  neighbours = { ...neighbours, ...next };
}

export function resetInboxNeighbours(): void {
  neighbours = {};
}

export function neighbour<K extends keyof InboxNeighbours>(name: K): InboxNeighbours[K] | undefined {
  return neighbours[name];
}
