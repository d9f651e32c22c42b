import { api } from "@corvanta/core/platform/backend/api";
import { hasSessionTokenService, loadSessionToken } from "@corvanta/core/platform/backend/sessionToken";
import { type SyncClock, systemClock } from "@corvanta/core/sync/clock";

export const SYNC_BEACON_THROTTLE_MS = 300_000;
export const SYNC_BEACON_TIMEOUT_MS = 10_000;

async function sessionToken(): Promise<string | null> {
  if (!hasSessionTokenService()) return null;
  return loadSessionToken().catch(() => null);
}

/**
 * Tells the backend an account synced, at most once per account every five
 * minutes and only while signed in. It carries no mail, only the account id.
 */
export class SyncBeacon {
  private readonly lastPingAt = new Map<string, number>();

  constructor(private readonly clock: SyncClock = systemClock) {}

  async ping(accountId: string): Promise<void> {
    const now = this.clock.now();
    const last = this.lastPingAt.get(accountId);
    if (last !== undefined && now - last < SYNC_BEACON_THROTTLE_MS) return;
    // Taken before any wait, so two syncs finishing together send one ping.
    this.lastPingAt.set(accountId, now);
    const token = await sessionToken();
    if (!token) {
      if (this.lastPingAt.get(accountId) === now) this.lastPingAt.delete(accountId);
      return;
    }
    let timer: unknown = null;
    const timeout = new Promise<void>((resolve) => {
      timer = this.clock.setTimeout(resolve, SYNC_BEACON_TIMEOUT_MS);
    });
    const request = api({
      method: "POST",
      path: `/api/accounts/${encodeURIComponent(accountId)}/sync-ping`,
      sessionToken: token,
    }).catch(() => undefined);
    await Promise.race([request, timeout]);
    this.clock.clearTimeout(timer);
  }
}

const beacon = new SyncBeacon();

/** Never rejects: a lost ping is not worth a retry. */
export function pingSyncForAccount(accountId: string): Promise<void> {
  return beacon.ping(accountId).catch(() => undefined);
}
