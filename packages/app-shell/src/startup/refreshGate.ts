import { type SyncClock, systemClock } from "@corvanta/core/sync/clock";

export const REFRESH_PROBE_COOLDOWN_MS = 30_000;

export type RefreshProbeSource = "delegation" | "jmap-sse-401";

/**
 * Lets one token-refresh probe per account through every 30 s, so two
 * probes that would each spend a rotating refresh token never run together.
 */
export class RefreshGate {
  private readonly claimedAt = new Map<string, number>();

  constructor(private readonly clock: SyncClock = systemClock) {}

  claim(accountId: string, source: RefreshProbeSource): boolean {
    const now = this.clock.now();
    const last = this.claimedAt.get(accountId);
    if (last !== undefined && now - last < REFRESH_PROBE_COOLDOWN_MS) {
      console.info(
        `[adapterRefreshGate] cooldown active accountId=${accountId} source=${source} ageMs=${now - last} — skipping probe`,
      );
      return false;
    }
    this.claimedAt.set(accountId, now);
    console.info(`[adapterRefreshGate] claimed accountId=${accountId} source=${source}`);
    return true;
  }
}

const gate = new RefreshGate();

export function claimRefresh(accountId: string, source: RefreshProbeSource): boolean {
  return gate.claim(accountId, source);
}
