import { create } from "zustand";

import { createLogger } from "@corvanta/core/observability/logger";
import { breadcrumb } from "@corvanta/core/observability/telemetry";
import { api } from "@corvanta/core/platform/backend/api";
import { guestEmailDomain } from "@corvanta/core/platform/backend/backendBuildSettings";
import { resetAllBreakers } from "@corvanta/core/platform/backend/breaker";
import { registerSessionControl } from "@corvanta/core/platform/backend/sessionControl";
import { initBackendSessionSentinel } from "@corvanta/core/platform/backend/sessionSentinel";
import {
  clearSessionToken,
  loadSessionToken,
  saveSessionToken,
} from "@corvanta/core/platform/backend/sessionToken";
import { getTokenStore } from "@corvanta/core/platform/tokenStore/tokenStoreRegistry";
import {
  generateFreshVaultMaterial,
  lockAndClearVault,
  tryRestoreUnlockedVek,
} from "@corvanta/core/platform/vault/vaultSignin";

import { authLifecycleHooks } from "./auth/authHooks";
import {
  guestFailureText,
  isDefinitiveRejection,
  networkText,
  passwordResetFailureText,
  signInFailureText,
  signUpFailure,
} from "./auth/authAnswers";
import type { AuthState, AuthUser, SessionPersistError, SignInAnswer } from "./auth/authTypes";
import { dismissalsFrom, loadDismissals, persistDismissal } from "./auth/dismissals";
import { installFreshVek, unlockVaultAfterSignIn } from "./auth/signInVault";

export type * from "./auth/authTypes";
export { notifyBackendSessionUnauthorized } from "@corvanta/core/platform/backend/sessionSentinel";

export const HYDRATE_RETRY_MS = 5_000;
const SIGNUP_KEK_ITERATIONS = 10_000;

const log = createLogger("corvanta.auth");
const messageOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));

/** A guest session's user: an address in the backend's reserved guest domain. */
export function isGuestSessionEmail(email: string | null | undefined): boolean {
  return (email ?? "").trim().toLowerCase().endsWith(`@${guestEmailDomain()}`);
}

let retryTimer: ReturnType<typeof setTimeout> | null = null;
function cancelRetry(): void {
  if (retryTimer !== null) clearTimeout(retryTimer);
  retryTimer = null;
}

const persistError = (stage: SessionPersistError["stage"], message: string): SessionPersistError => ({
  stage,
  at: Date.now(),
  message,
});

/** Saves a fresh session token; a failure leaves it in memory only and says so. */
async function saveToken(
  token: string | undefined,
  stage: "signin" | "signup",
): Promise<SessionPersistError | null> {
  if (!token) return null;
  try {
    await saveSessionToken(token);
    return null;
  } catch (error) {
    return persistError(stage, messageOf(error));
  }
}

/** Runs every sign-out step in order; a failing one is logged and the next still runs. */
async function runSignOutSteps(): Promise<void> {
  const hooks = authLifecycleHooks();
  const steps: Array<[string, (() => Promise<void> | void) | undefined]> = [
    ["clear session token", clearSessionToken],
    ["lock vault", lockAndClearVault],
    ["clear token store", () => getTokenStore().clear()],
    ["wipe local mail data", hooks.wipeLocalMailData],
    ["reset vault sync", hooks.resetVaultSync],
    ["forget first sync", hooks.forgetFirstSync],
    ["reset OAuth refresh cache", hooks.resetOAuthRefreshCache],
  ];
  for (const [name, step] of steps) {
    if (!step) continue;
    try {
      await step();
    } catch (error) {
      log.warn(`[auth] signOut: ${name} failed: ${messageOf(error)}`);
    }
  }
}

const signedOutOfSession = { user: null, sessionToken: null } as const;

/** The backend account's sign-in state. */
export const useAuthStore = create<AuthState>()((set, get) => ({
  status: "unknown",
  user: null,
  sessionToken: null,
  sessionPersistError: null,
  dialogOpen: false,
  vaultLockReason: null,
  sessionOrphaned: false,
  sessionTokenMissing: false,
  firstAccountPromptOpen: false,
  ...dismissalsFrom({}),

  async hydrate(options = {}) {
    const { status } = get();
    if (!options.force && (status === "checking" || status === "signed-in")) return;
    set({ status: "checking" });
    void loadDismissals().then((dismissals) => dismissals && set(dismissals));

    let token: string | null;
    try {
      token = await loadSessionToken();
    } catch (error) {
      log.warn(`[auth] hydrate: loading the session token failed: ${messageOf(error)}`);
      token = null;
    }
    if (!token) {
      cancelRetry();
      set({ status: "signed-out", ...signedOutOfSession, sessionTokenMissing: true });
      return;
    }

    const answer = await api<{ authenticated?: boolean; user?: AuthUser | null }>({
      method: "GET",
      path: "/api/auth/session",
      sessionToken: token,
      allowMissingDeviceId: true,
      noStore: true,
    });
    if (answer.ok && answer.data?.authenticated && answer.data.user) {
      cancelRetry();
      const user = answer.data.user;
      if (isGuestSessionEmail(user.email)) {
        set({ status: "signed-out", ...signedOutOfSession, sessionTokenMissing: false });
        return;
      }
      await tryRestoreUnlockedVek().catch(() => false);
      resetAllBreakers();
      set({
        status: "signed-in",
        user,
        sessionToken: token,
        sessionOrphaned: false,
        sessionTokenMissing: false,
      });
      return;
    }
    if (!answer.ok && !isDefinitiveRejection(answer)) {
      // The backend could not answer now (no network, 5xx, 429): the token stays and the check is retried.
      set({ status: "checking", user: null, sessionTokenMissing: false });
      retryTimer ??= setTimeout(() => {
        retryTimer = null;
        if (get().status !== "checking") return;
        set({ status: "unknown" });
        void get().hydrate();
      }, HYDRATE_RETRY_MS);
      return;
    }
    cancelRetry();
    await clearSessionToken().catch((error: unknown) =>
      log.warn(`[auth] hydrate: clearing the rejected session token failed: ${messageOf(error)}`),
    );
    set({ status: "signed-out", ...signedOutOfSession, sessionTokenMissing: true });
  },

  async signIn(email, password) {
    const answer = await api<SignInAnswer>({
      method: "POST",
      path: "/api/auth/signin",
      body: { email, password },
      allowMissingDeviceId: true,
      bypassBreaker: true,
    });
    if (!answer.ok) return { ok: false, error: signInFailureText(answer) };
    const { user, sessionToken = null, vaultMaterial, targetKekIterations } = answer.data;
    let persistFailure = await saveToken(sessionToken ?? undefined, "signin");
    const vault = await unlockVaultAfterSignIn(password, sessionToken, vaultMaterial, targetKekIterations);
    if (vault.seedFailed !== null) persistFailure ??= persistError("vault-seed", vault.seedFailed);
    set({
      status: "signed-in",
      user,
      sessionToken,
      vaultLockReason: vault.lockReason,
      sessionOrphaned: false,
      sessionTokenMissing: false,
      ...(persistFailure ? { sessionPersistError: persistFailure } : {}),
    });
    resetAllBreakers();
    authLifecycleHooks().resumeVaultOutboxAfterKekStale?.();
    breadcrumb("auth", "auth signIn success", { userId: user.id });
    return { ok: true };
  },

  async signUp(email, password, options = {}) {
    const guestSessionToken = await loadSessionToken().catch(() => null);
    // Made before any network call: the backend only ever sees the wrapped key.
    const fresh = await generateFreshVaultMaterial(password, SIGNUP_KEK_ITERATIONS);
    const answer = await api<SignInAnswer>({
      method: "POST",
      path: "/api/auth/signup",
      allowMissingDeviceId: true,
      bypassBreaker: true,
      body: {
        email,
        password,
        kekSalt: fresh.kekSalt,
        wrappedVek: fresh.wrappedVek,
        vaultWrapCheck: fresh.vaultWrapCheck,
        ...(options.firstName ? { firstName: options.firstName } : {}),
        ...(options.lastName ? { lastName: options.lastName } : {}),
        ...(options.verificationCode ? { verificationCode: options.verificationCode } : {}),
        ...(guestSessionToken ? { guestSessionToken } : {}),
      },
    });
    if (!answer.ok) {
      fresh.vek.fill(0);
      return { ok: false, ...signUpFailure(answer) };
    }
    const { user, sessionToken = null, vaultMaterial } = answer.data;
    const persistFailure = await saveToken(sessionToken ?? undefined, "signup");
    const seedFailure = await installFreshVek(fresh, vaultMaterial);
    if (seedFailure) log.warn(`[auth] signUp: caching the vault key failed: ${seedFailure}`);
    authLifecycleHooks().pauseVaultOutboxUntilFirstSync?.();
    resetAllBreakers();
    set({
      status: "signed-in",
      user,
      sessionToken,
      sessionOrphaned: false,
      sessionTokenMissing: false,
      ...(persistFailure ? { sessionPersistError: persistFailure } : {}),
    });
    return { ok: true };
  },

  async requestSignupCode(email) {
    const answer = await api({
      method: "POST",
      path: "/api/auth/signup/send-code",
      body: { email },
      allowMissingDeviceId: true,
      bypassBreaker: true,
    });
    return !answer.ok && answer.status === 0 ? { ok: false, error: networkText(answer) } : { ok: true };
  },

  async requestPasswordReset(email) {
    await api({
      method: "POST",
      path: "/api/auth/password-reset/request",
      body: { email },
      allowMissingDeviceId: true,
      bypassBreaker: true,
    });
  },

  async confirmPasswordReset(token, newPassword) {
    const fresh = await generateFreshVaultMaterial(newPassword, SIGNUP_KEK_ITERATIONS);
    fresh.vek.fill(0);
    const answer = await api({
      method: "POST",
      path: "/api/auth/password-reset/confirm",
      allowMissingDeviceId: true,
      bypassBreaker: true,
      body: {
        token,
        newPassword,
        newKekSalt: fresh.kekSalt,
        newWrappedVek: fresh.wrappedVek,
        vaultWrapCheck: fresh.vaultWrapCheck,
        newKekIterations: fresh.kekIterations,
      },
    });
    return answer.ok ? { ok: true } : { ok: false, error: passwordResetFailureText(answer) };
  },

  async signOut(options = {}) {
    const involuntary = options.reason === "orphaned" || options.reason === "device-revoked";
    const token = get().sessionToken;
    cancelRetry();
    set({
      status: "signed-out",
      ...signedOutOfSession,
      sessionOrphaned: involuntary,
      sessionTokenMissing: false,
    });
    try {
      authLifecycleHooks().resetInboxForSignOut?.();
    } catch (error) {
      log.warn(`[auth] signOut: resetting the inbox failed: ${messageOf(error)}`);
    }
    if (token) {
      void api({
        method: "POST",
        path: "/api/auth/signout",
        sessionToken: token,
        allowMissingDeviceId: true,
      });
    }
    await runSignOutSteps();
    breadcrumb("auth", "auth signOut complete", { involuntary });
    log.info("auth signOut complete");
  },

  openAuthDialog: () => set({ dialogOpen: true }),
  closeAuthDialog: () => set({ dialogOpen: false }),
  setVaultLockReason: (vaultLockReason) => set({ vaultLockReason }),
  clearSessionPersistError: () => set({ sessionPersistError: null }),

  dismissSignInUpsell() {
    const at = new Date().toISOString();
    set({ signInUpsellDismissedAt: at });
    void persistDismissal("signInUpsellDismissedAt", at);
  },
  openFirstAccountPrompt() {
    if (get().firstAccountPromptDismissedAt === null) set({ firstAccountPromptOpen: true });
  },
  dismissFirstAccountPrompt() {
    const at = new Date().toISOString();
    set({ firstAccountPromptDismissedAt: at, firstAccountPromptOpen: false });
    void persistDismissal("firstAccountPromptDismissedAt", at);
  },
  dismissContactWriteBanner(accountId) {
    set({ contactWriteBannerDismissed: { ...get().contactWriteBannerDismissed, [accountId]: true } });
    void persistDismissal("contactWriteBannerDismissed", { [accountId]: true });
  },
  dismissSenderAvatarsScopeBanner(accountId) {
    set({
      senderAvatarsScopeBannerDismissed: { ...get().senderAvatarsScopeBannerDismissed, [accountId]: true },
    });
    void persistDismissal("senderAvatarsScopeBannerDismissed", { [accountId]: true });
  },
}));

/** Starts a guest session; it reads as signed out, with nothing missing. */
export async function createOpenGuestSession(): Promise<{ ok: true } | { ok: false; error: string }> {
  const answer = await api<{ sessionToken?: string }>({
    method: "POST",
    path: "/api/auth/guest-invite",
    body: {},
    allowMissingDeviceId: true,
    bypassBreaker: true,
  });
  if (!answer.ok) return { ok: false, error: guestFailureText(answer) };
  const token = answer.data?.sessionToken;
  if (!token) return { ok: false, error: "Could not start a session." };
  try {
    await saveSessionToken(token);
  } catch (error) {
    return { ok: false, error: messageOf(error) };
  }
  await useAuthStore
    .getState()
    .hydrate({ force: true })
    .catch(() => undefined);
  return { ok: true };
}

registerSessionControl({
  authStatus: () => useAuthStore.getState().status,
  signOut: (options) => useAuthStore.getState().signOut(options),
  hydrate: (options) => useAuthStore.getState().hydrate(options),
});
initBackendSessionSentinel(() => useAuthStore.getState().hydrate({ force: true }));
