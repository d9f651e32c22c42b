import { quietSlot } from "@corvanta/core/platform/serviceRegistry";

/**
 * What sign-in and sign-out must tell the rest of the page (the inbox, the vault outbox, the first sync,
 * the OAuth refresh cache). Each owner registers its part; a part not yet registered is skipped.
 */
export interface AuthLifecycleHooks {
  /** Same tick as the signed-out state: stops every engine that iterates the accounts. */
  resetInboxForSignOut?: () => void;
  wipeLocalMailData?: () => Promise<void>;
  resetVaultSync?: () => Promise<void>;
  forgetFirstSync?: () => Promise<void> | void;
  resetOAuthRefreshCache?: () => Promise<void> | void;
  /** After sign-in: a vault outbox paused by a stale key version may go on. */
  resumeVaultOutboxAfterKekStale?: () => void;
  /** Sign-up: nothing is pushed before the first sync has pulled the (empty) vault. */
  pauseVaultOutboxUntilFirstSync?: () => void;
}

const slot = quietSlot<AuthLifecycleHooks>("registerAuthLifecycleHooks", {});
let hooks: AuthLifecycleHooks = {};

/** Adds parts; a later registration of the same part replaces it. */
export function registerAuthLifecycleHooks(parts: AuthLifecycleHooks): void {
  hooks = { ...hooks, ...parts };
  slot.register(hooks);
}

export const authLifecycleHooks = (): AuthLifecycleHooks => slot.get();
