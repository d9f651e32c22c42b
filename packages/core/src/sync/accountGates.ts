import type { SyncClock } from "./clock";

export const AUTH_FAILURE_THRESHOLD = 5;
export const MAX_QUOTA_COOLDOWN_MS = 14_400_000;

/** The two gates that silence an account: the auth circuit and the quota cooldown. */
export class AccountGates {
  private readonly authFailures = new Map<string, number>();
  private readonly openCircuits = new Set<string>();
  private readonly cooldownUntil = new Map<string, number>();

  constructor(private readonly clock: SyncClock) {}

  isCircuitOpen(accountId: string): boolean {
    return this.openCircuits.has(accountId);
  }

  recordAuthFailure(accountId: string): void {
    const failures = (this.authFailures.get(accountId) ?? 0) + 1;
    this.authFailures.set(accountId, failures);
    if (failures >= AUTH_FAILURE_THRESHOLD) this.openCircuits.add(accountId);
  }

  resetAuth(accountId: string): void {
    this.authFailures.delete(accountId);
    this.openCircuits.delete(accountId);
  }

  /** A provider's retry hint, capped: a bogus "come back in ten days" parks the account for 4 hours. */
  park(accountId: string, retryAfterMs: number): void {
    const ms = Math.min(Math.max(retryAfterMs, 0), MAX_QUOTA_COOLDOWN_MS);
    this.cooldownUntil.set(accountId, this.clock.now() + ms);
  }

  isParked(accountId: string): boolean {
    const until = this.cooldownUntil.get(accountId);
    if (until === undefined) return false;
    if (this.clock.now() < until) return true;
    this.cooldownUntil.delete(accountId);
    return false;
  }
}
