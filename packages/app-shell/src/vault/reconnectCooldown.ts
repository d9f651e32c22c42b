/** How long after a reconnection background failures may not flag the account again. */
export const RECONNECT_COOLDOWN_MS = 30_000;

// Account id → when the user's re-authentication last replaced its credentials.
const stamps = new Map<string, number>();

export function stampReconnectCooldown(accountId: string): void {
  stamps.set(accountId, Date.now());
}

export function clearReconnectCooldown(accountId: string): void {
  stamps.delete(accountId);
}

/** Milliseconds since the account's reconnection, or null when none is on record. */
export function reconnectCooldownAgeMs(accountId: string): number | null {
  const at = stamps.get(accountId);
  return at === undefined ? null : Date.now() - at;
}

/** True while the last reconnection is under 30 s old; an expired entry is forgotten here. */
export function isInReconnectCooldown(accountId: string): boolean {
  const age = reconnectCooldownAgeMs(accountId);
  if (age === null) return false;
  if (age < RECONNECT_COOLDOWN_MS) return true;
  stamps.delete(accountId);
  return false;
}

export function resetReconnectCooldowns(): void {
  stamps.clear();
}
