import type { AuthStatus, SignOutReason } from "@corvanta/core/platform/backend/sessionControl";
import type { VaultUnlockMaterial } from "@corvanta/core/platform/vault/vaultKeychain";

export type { AuthStatus, SignOutReason };

export interface AuthUser {
  id: string;
  email: string;
  firstName: string | null;
  lastName: string | null;
  emailVerified: boolean;
  newsletterSubscriberAt: string | null;
  createdAt: string;
  updatedAt: string;
}

export type VaultLockReason = "kek_version_stale" | "sentinel-mismatch";

export interface SessionPersistError {
  stage: "signin" | "signup" | "vault-seed";
  at: number;
  message: string;
}

/** What sign-in and sign-up answer the backend. */
export interface SignInAnswer {
  user: AuthUser;
  session?: { id: string; expiresAt: string; createdAt: string };
  sessionToken?: string;
  vaultMaterial?: VaultUnlockMaterial | null;
  targetKekIterations?: number;
}

export type AuthResult = { ok: true } | { ok: false; error: string };
export type SignUpResult = { ok: true } | { ok: false; error: string; issues?: unknown };

export interface SignUpOptions {
  firstName?: string;
  lastName?: string;
  verificationCode?: string;
}

export interface AuthDismissals {
  signInUpsellDismissedAt: string | null;
  firstAccountPromptDismissedAt: string | null;
  contactWriteBannerDismissed: Readonly<Record<string, true>>;
  senderAvatarsScopeBannerDismissed: Readonly<Record<string, true>>;
}

export interface AuthState extends AuthDismissals {
  status: AuthStatus;
  user: AuthUser | null;
  sessionToken: string | null;
  sessionPersistError: SessionPersistError | null;
  dialogOpen: boolean;
  vaultLockReason: VaultLockReason | null;
  sessionOrphaned: boolean;
  sessionTokenMissing: boolean;
  firstAccountPromptOpen: boolean;

  hydrate(options?: { force?: boolean }): Promise<void>;
  signIn(email: string, password: string): Promise<AuthResult>;
  signUp(email: string, password: string, options?: SignUpOptions): Promise<SignUpResult>;
  requestSignupCode(email: string): Promise<AuthResult>;
  requestPasswordReset(email: string): Promise<void>;
  confirmPasswordReset(token: string, newPassword: string): Promise<AuthResult>;
  signOut(options?: { reason?: SignOutReason }): Promise<void>;
  openAuthDialog(): void;
  closeAuthDialog(): void;
  setVaultLockReason(reason: VaultLockReason | null): void;
  clearSessionPersistError(): void;
  dismissSignInUpsell(): void;
  openFirstAccountPrompt(): void;
  dismissFirstAccountPrompt(): void;
  dismissContactWriteBanner(accountId: string): void;
  dismissSenderAvatarsScopeBanner(accountId: string): void;
}
