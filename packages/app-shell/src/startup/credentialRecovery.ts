import { quietSlot } from "@corvanta/core/platform/serviceRegistry";

export type RecoveryOutcome = "recovered" | "in_cooldown" | "failed";

/**
 * Cross-device credential recovery: a vault pull that may bring another
 * device's fresh credentials for an account the server refused. The vault
 * registers it; until then recovery fails at once, so a refused password
 * asks the user to reconnect.
 */
export interface CredentialRecovery {
  recover(accountId: string): Promise<RecoveryOutcome>;
  /** Inside the cooldown after the user reconnected the account. */
  isInReconnectCooldown(accountId: string): boolean;
}

const unavailable: CredentialRecovery = {
  recover: () => Promise.resolve("failed"),
  isInReconnectCooldown: () => false,
};

const slot = quietSlot<CredentialRecovery>("registerCredentialRecovery", unavailable);

export const registerCredentialRecovery = slot.register;
export const getCredentialRecovery = slot.get;
