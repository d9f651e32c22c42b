import { VaultCryptoError } from "@corvanta/core/platform/vault/vaultCryptoError";

import type { AuthResult, VaultLockReason } from "../stores/auth/authTypes";

export const WRONG_PASSWORD_TEXT = "Wrong password.";
export const MISSING_EMAIL_TEXT = "Your session is missing an email. Sign out and sign back in to recover.";
export const STILL_LOCKED_TEXT =
  "Your password was correct, but this device could not unlock your vault. Please try again, or sign out and back in.";
export const UNEXPECTED_TEXT = "Something went wrong. Please try again.";

export interface PromptUnlockDeps {
  email: string | null;
  lockReason: VaultLockReason | null;
  signIn(email: string, password: string): Promise<AuthResult>;
  unlockFromKeychain(password: string): Promise<boolean>;
  isUnlocked(): boolean;
}

/** Null when the vault opened; else the text the prompt shows. */
export async function unlockFromPrompt(password: string, deps: PromptUnlockDeps): Promise<string | null> {
  const viaSignIn = async (failureText?: string): Promise<string | null> => {
    if (!deps.email) return MISSING_EMAIL_TEXT;
    const result = await deps.signIn(deps.email, password);
    if (!result.ok) return failureText ?? (result.error || WRONG_PASSWORD_TEXT);
    return deps.isUnlocked() ? null : STILL_LOCKED_TEXT;
  };
  try {
    // A stale cache cannot open the current key: only the backend's material can.
    if (deps.lockReason === "kek_version_stale" || deps.lockReason === "sentinel-mismatch")
      return await viaSignIn();
    let cacheRefused = false;
    try {
      if (await deps.unlockFromKeychain(password)) return null;
    } catch (error) {
      if (!(error instanceof VaultCryptoError && error.reason === "decrypt-failed")) throw error;
      cacheRefused = true;
    }
    // The cache may predate a password changed on another device: the backend has the last word.
    return await viaSignIn(cacheRefused ? WRONG_PASSWORD_TEXT : undefined);
  } catch (error) {
    return error instanceof VaultCryptoError && error.reason === "decrypt-failed"
      ? WRONG_PASSWORD_TEXT
      : UNEXPECTED_TEXT;
  }
}
