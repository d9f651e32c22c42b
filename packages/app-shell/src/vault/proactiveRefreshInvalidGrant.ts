import { breadcrumb } from "@corvanta/core/observability/telemetry";

import { useInboxStore } from "../stores/inboxStore";
import { isInReconnectCooldown, reconnectCooldownAgeMs } from "./reconnectCooldown";
import { attemptVaultRecovery } from "./vaultRecovery";

const SITE = "proactiveRefresh";

/**
 * The start-up token refresh found a refresh token the provider no longer
 * accepts: another device may hold a newer one in the vault; only when it
 * does not, and the user did not just reconnect, is the account flagged.
 */
export async function onProactiveRefreshInvalidGrant(accountId: string): Promise<void> {
  const outcome = await attemptVaultRecovery(accountId).catch(() => "failed" as const);
  if (outcome !== "failed") return;
  if (isInReconnectCooldown(accountId)) {
    breadcrumb("auth", "reconnect-cooldown suppressed flipper", {
      accountId,
      site: SITE,
      ageMs: reconnectCooldownAgeMs(accountId) ?? 0,
    });
    return;
  }
  useInboxStore.getState().setAccountNeedsReconnect(accountId, true);
}
