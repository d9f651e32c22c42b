import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { createLogger } from "@corvanta/core/observability/logger";
import { loudSlot } from "@corvanta/core/platform/serviceRegistry";
import { systemClock, type SyncClock } from "@corvanta/core/sync/clock";
import { sha256Hex } from "@corvanta/core/utils/hashHex";

import type { VaultRecoveryOutcome } from "../stores/inbox/inboxNeighbours";
import type { VaultPullAndApply } from "./vaultPullSeam";

/** Two attempts for one account at most this close together pull once. */
export const VAULT_RECOVERY_COOLDOWN_MS = 60_000;

export interface VaultRecoveryDeps extends VaultPullAndApply {
  /** The account as the inbox store holds it now. */
  accountOf(accountId: string): StoredAccount | undefined;
  clock?: SyncClock;
}

export type AttemptVaultRecovery = (accountId: string) => Promise<VaultRecoveryOutcome>;

const log = createLogger("corvanta.vault.recovery");
const messageOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));
const encoder = new TextEncoder();

// Passwords enter only as digests, so the value never holds one in the clear.
const digestOf = (secret: string | undefined): string => (secret ? sha256Hex(encoder.encode(secret)) : "");

/**
 * What changes when another device's credentials replace this account's: its
 * tokens and the digests of its IMAP, SMTP and DAV passwords (a password
 * account re-entered elsewhere changes only the latter).
 */
export function credentialFingerprint(account: StoredAccount): string {
  const { refreshToken, accessToken } = account.tokens;
  const passwords = [account.imap?.pass, account.smtp?.pass, account.davPass].map(digestOf).join(":");
  return `oauth2:${refreshToken}:${accessToken}|${passwords}`;
}

/**
 * After an `invalid_grant`, asks the vault whether another device holds newer
 * credentials for the account. "recovered" only when the account's credentials
 * actually changed; a second attempt within a minute answers "in_cooldown".
 */
export function createVaultRecovery(deps: VaultRecoveryDeps): AttemptVaultRecovery {
  const clock = deps.clock ?? systemClock;
  const lastAttemptAt = new Map<string, number>();
  return async (accountId) => {
    const now = clock.now();
    const last = lastAttemptAt.get(accountId);
    if (last !== undefined && now - last <= VAULT_RECOVERY_COOLDOWN_MS) return "in_cooldown";
    // Stamped before any wait, so a caller arriving meanwhile does not pull again.
    lastAttemptAt.set(accountId, now);
    const before = deps.accountOf(accountId);
    const beforePrint = before ? credentialFingerprint(before) : null;
    try {
      // The account's newer record may lie behind the cursor already (applied
      // while the account still looked healthy, so its credentials were kept).
      deps.forceSnapshotOnNextPull();
      const payload = await deps.pull();
      if (!payload) return "failed";
      await deps.apply(payload, { targetAccountId: accountId });
    } catch (error) {
      log.warn(`[crossDeviceRecovery] vault pull/apply failed for ${accountId}: ${messageOf(error)}`);
      return "failed";
    }
    const after = deps.accountOf(accountId);
    if (beforePrint === null || !after) return "failed";
    return credentialFingerprint(after) === beforePrint ? "failed" : "recovered";
  };
}

const slot = loudSlot<AttemptVaultRecovery>("attemptVaultRecovery", "registerVaultRecovery");

export const registerVaultRecoveryImplementation = slot.register;
export const hasVaultRecovery = slot.has;
export const resetVaultRecovery = slot.reset;

/** The registered recovery; throws the standard message when start-up did not register one. */
export const attemptVaultRecovery: AttemptVaultRecovery = async (accountId) => slot.get()(accountId);
