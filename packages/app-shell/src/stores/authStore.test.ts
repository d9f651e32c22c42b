import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import type { FakeAnswer } from "@corvanta/core/testing/fakeBackend";
import { notifyBackendSessionUnauthorized } from "@corvanta/core/platform/backend/sessionSentinel";
import { loadSessionToken, saveSessionToken } from "@corvanta/core/platform/backend/sessionToken";
import { getSecretStorage } from "@corvanta/core/platform/secretStorage/secretStorage";
import { registerTokenStore } from "@corvanta/core/platform/tokenStore/tokenStoreRegistry";
import type { TokenStore } from "@corvanta/core/platform/tokenStore/tokenStore";
import { bytesToBase64 } from "@corvanta/core/utils/base64";
import { getUnlockedVek, isVaultUnlocked } from "@corvanta/core/platform/vault/vaultCrypto";
import { generateFreshVaultMaterial, unlockVaultFromSignin } from "@corvanta/core/platform/vault/vaultSignin";
import { GUEST_DOMAIN, SIGNUP_CODE } from "@corvanta/core/testing/fakeAuthBackend";
import { defined } from "@corvanta/core/testing/defined";

import { registerAuthLifecycleHooks } from "./auth/authHooks";
import { createOpenGuestSession, isGuestSessionEmail, useAuthStore } from "./authStore";
import { resetAuth, startAuthDevice, type AuthDevice } from "../testing/authDevice";

let env: AuthDevice;
const auth = () => useAuthStore.getState();
const ADA = "ada@example.org";

beforeAll(async () => {
  env = await startAuthDevice();
}, 30_000);
afterAll(() => env.close());
beforeEach(() => resetAuth(env));
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

/** Ada's account with vault material her password opens, as the backend keeps it. */
async function adaWithVault(password = "correct horse") {
  const fresh = await generateFreshVaultMaterial(password);
  return env.backend.addAccount(ADA, password, {
    kekSalt: fresh.kekSalt,
    wrappedVek: fresh.wrappedVek,
    kekVersion: 1,
    vaultWrapCheck: fresh.vaultWrapCheck,
    kekIterations: fresh.kekIterations,
  });
}

describe("hydrate", () => {
  const sessionAnswer = (answer: FakeAnswer) => () =>
    env.backend.answers.set("GET /api/auth/session", answer);
  it.each<[string, () => void, string, boolean, boolean]>([
    ["authenticated", () => undefined, "signed-in", false, true],
    ["a guest session", () => undefined, "signed-out", false, true],
    [
      "not authenticated",
      sessionAnswer({ status: 200, body: { authenticated: false, user: null } }),
      "signed-out",
      true,
      false,
    ],
    ["401", sessionAnswer({ status: 401, body: { error: "unauthorized" } }), "signed-out", true, false],
    ["403", sessionAnswer({ status: 403, body: {} }), "signed-out", true, false],
    ["429", sessionAnswer({ status: 429, body: {} }), "checking", false, true],
    ["500", sessionAnswer({ status: 500, body: "oops" }), "checking", false, true],
    ["502", sessionAnswer({ status: 502 }), "checking", false, true],
    ["503", sessionAnswer({ status: 503, body: { error: "maintenance" } }), "checking", false, true],
    ["no server", sessionAnswer({ drop: true }), "checking", false, true],
  ])("a session answer of %s", async (kind, arrange, status, tokenMissing, tokenKept) => {
    env.backend.addAccount(ADA, "pw");
    const token = env.backend.openSession(kind === "a guest session" ? null : ADA);
    await saveSessionToken(token);
    arrange();

    await auth().hydrate();

    expect(auth().status).toBe(status);
    expect(auth().sessionTokenMissing).toBe(tokenMissing);
    expect(await loadSessionToken()).toBe(tokenKept ? token : null);
    expect(auth().user?.email ?? null).toBe(status === "signed-in" ? ADA : null);
    expect(auth().sessionToken).toBe(status === "signed-in" ? token : null);
  });

  it("without a stored token is signed out with the token missing, and asks nothing", async () => {
    await auth().hydrate();
    expect(auth()).toMatchObject({ status: "signed-out", sessionTokenMissing: true });
    expect(env.backend.received).toEqual([]);
  });

  it("does not run again while a check is running or after it signed in, unless forced", async () => {
    env.backend.addAccount(ADA, "pw");
    await saveSessionToken(env.backend.openSession(ADA));
    await Promise.all([auth().hydrate(), auth().hydrate()]);
    await auth().hydrate();
    expect(env.backend.requestsTo("/api/auth/session")).toHaveLength(1);
    await auth().hydrate({ force: true });
    expect(env.backend.requestsTo("/api/auth/session")).toHaveLength(2);
  });

  it("started offline, signs in by itself within 5 s of the backend answering", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    env.backend.addAccount(ADA, "pw");
    await saveSessionToken(env.backend.openSession(ADA));
    env.backend.answers.set("GET /api/auth/session", { drop: true });
    await auth().hydrate();
    expect(auth().status).toBe("checking");

    env.backend.answers.clear();
    await vi.advanceTimersByTimeAsync(4_999);
    expect(auth().status).toBe("checking");
    await vi.advanceTimersByTimeAsync(1);
    await vi.waitFor(() => expect(auth().status).toBe("signed-in"));
    expect(env.backend.requestsTo("/api/auth/session")).toHaveLength(2);
  });

  it("a stored session survives a restart, and a 503 at the next start keeps it", async () => {
    await adaWithVault();
    expect(await auth().signIn(ADA, "correct horse")).toEqual({ ok: true });
    const token = auth().sessionToken;

    await env.restart();
    useAuthStore.setState({ status: "unknown", user: null, sessionToken: null });
    env.backend.answers.set("GET /api/auth/session", { status: 503 });
    await auth().hydrate();
    expect(auth().status).toBe("checking");

    await env.restart();
    env.backend.answers.clear();
    await auth().hydrate({ force: true });
    expect(auth()).toMatchObject({ status: "signed-in", sessionToken: token, user: { email: ADA } });
  });
});

describe("signIn", () => {
  it.each<[string, FakeAnswer | null, string]>([
    ["a wrong password", null, "Invalid credentials."],
    ["a server error", { status: 500, body: {} }, "Sign in failed. Please try again."],
    ["a rate limit", { status: 429, body: {} }, "Sign in failed. Please try again."],
  ])("%s answers %j", async (_case, forced, error) => {
    env.backend.addAccount(ADA, "right");
    if (forced) env.backend.answers.set("POST /api/auth/signin", forced);
    expect(await auth().signIn(ADA, "wrong")).toEqual({ ok: false, error });
    expect(auth().status).toBe("unknown");
  });

  it("without any answer says it is the network", async () => {
    env.backend.answers.set("POST /api/auth/signin", { drop: true });
    const result = await auth().signIn(ADA, "pw");
    expect(result).toMatchObject({ ok: false });
    expect(result.ok ? "" : result.error).toMatch(/^Network error — ./);
  });

  it("with material the password opens: signed in, vault unlocked, token stored", async () => {
    await adaWithVault();
    expect(await auth().signIn(ADA, "correct horse")).toEqual({ ok: true });
    expect(auth()).toMatchObject({ status: "signed-in", vaultLockReason: null, sessionTokenMissing: false });
    expect(isVaultUnlocked()).toBe(true);
    expect(await loadSessionToken()).toBe(auth().sessionToken);
    expect(env.backend.requestsTo("/api/auth/change-password")).toEqual([]);
  });

  it("material that does not unwrap under a right password: signed in, vault locked, sentinel-mismatch", async () => {
    const other = await generateFreshVaultMaterial("someone else's password");
    env.backend.addAccount(ADA, "pw", { ...other, kekVersion: 2 });
    expect(await auth().signIn(ADA, "pw")).toEqual({ ok: true });
    expect(auth()).toMatchObject({ status: "signed-in", vaultLockReason: "sentinel-mismatch" });
    expect(isVaultUnlocked()).toBe(false);
  });

  it("a wrap-check made under another key locks the vault again: sentinel-mismatch", async () => {
    const account = await adaWithVault();
    const foreign = await generateFreshVaultMaterial("x");
    account.vaultMaterial = { ...defined(account.vaultMaterial), vaultWrapCheck: foreign.vaultWrapCheck };
    expect(await auth().signIn(ADA, "correct horse")).toEqual({ ok: true });
    expect(auth().vaultLockReason).toBe("sentinel-mismatch");
    expect(isVaultUnlocked()).toBe(false);
  });

  it("an account without material gets its first, once, sealed by the same password", async () => {
    env.backend.addAccount(ADA, "old account");
    expect(await auth().signIn(ADA, "old account")).toEqual({ ok: true });

    const [seed] = env.backend.bodiesTo("/api/auth/change-password") as Array<Record<string, unknown>>;
    expect(env.backend.requestsTo("/api/auth/change-password")).toHaveLength(1);
    expect(seed).toMatchObject({
      currentPassword: "old account",
      newPassword: "old account",
      expectedKekVersion: 0,
      newKekIterations: 10_000,
    });
    expect(isVaultUnlocked()).toBe(true);
    const installed = getUnlockedVek();
    // What the backend now holds opens to the key this device installed.
    await unlockVaultFromSignin("old account", defined(env.backend.accounts.get(ADA)?.vaultMaterial));
    expect(getUnlockedVek()).toEqual(installed);
  });

  it("a token the secret storage cannot keep still signs in, and says so once", async () => {
    await adaWithVault();
    vi.spyOn(getSecretStorage(), "set").mockRejectedValue(new Error("credential store locked"));
    expect(await auth().signIn(ADA, "correct horse")).toEqual({ ok: true });
    expect(auth()).toMatchObject({
      status: "signed-in",
      sessionPersistError: { stage: "signin", message: "credential store locked" },
    });
  });
});

describe("signUp", () => {
  it.each<[string, FakeAnswer, { error: string; issues?: unknown }]>([
    ["409", { status: 409, body: {} }, { error: "An account with this email already exists." }],
    [
      "400 with a message",
      { status: 400, body: { message: "Password too weak.", issues: [{ path: "password" }] } },
      { error: "Password too weak.", issues: [{ path: "password" }] },
    ],
    [
      "400 with an error",
      { status: 400, body: { error: "Invalid verification code." } },
      { error: "Invalid verification code." },
    ],
    ["400 with nothing", { status: 400, body: "bad" }, { error: "Invalid signup details." }],
    ["429 with a message", { status: 429, body: { message: "Slow down." } }, { error: "Slow down." }],
    ["429", { status: 429 }, { error: "Too many attempts. Please wait and try again." }],
    ["500", { status: 500 }, { error: "Sign up failed. Please try again." }],
  ])("%s", async (_case, forced, expected) => {
    env.backend.answers.set("POST /api/auth/signup", forced);
    expect(await auth().signUp(ADA, "long enough", { verificationCode: SIGNUP_CODE })).toEqual({
      ok: false,
      ...expected,
    });
  });

  it("signs in with fresh material, carries the guest token and never sends the raw key", async () => {
    const guestToken = env.backend.openSession(null);
    await saveSessionToken(guestToken);
    const result = await auth().signUp(ADA, "long enough", {
      firstName: "Ada",
      verificationCode: SIGNUP_CODE,
    });
    expect(result).toEqual({ ok: true });
    expect(auth()).toMatchObject({ status: "signed-in", user: { email: ADA } });
    expect(isVaultUnlocked()).toBe(true);

    const [request] = env.backend.requestsTo("/api/auth/signup");
    const body = JSON.parse(defined(request).text) as Record<string, unknown>;
    expect(Object.keys(body).sort()).toEqual([
      "email",
      "firstName",
      "guestSessionToken",
      "kekSalt",
      "password",
      "vaultWrapCheck",
      "verificationCode",
      "wrappedVek",
    ]);
    expect(body.guestSessionToken).toBe(guestToken);
    expect(defined(request).text).not.toContain(bytesToBase64(defined(getUnlockedVek())));
    // The key the device holds is the one the backend's material opens to.
    const installed = getUnlockedVek();
    await unlockVaultFromSignin("long enough", defined(env.backend.accounts.get(ADA)?.vaultMaterial));
    expect(getUnlockedVek()).toEqual(installed);
  });
});

describe("codes, resets and guests", () => {
  it.each<[string, FakeAnswer | null, { ok: boolean }]>([
    ["an answer", null, { ok: true }],
    ["a server error is still success", { status: 500 }, { ok: true }],
    ["no answer", { drop: true }, { ok: false }],
  ])("requestSignupCode: %s", async (_case, forced, expected) => {
    if (forced) env.backend.answers.set("POST /api/auth/signup/send-code", forced);
    expect(await auth().requestSignupCode(ADA)).toMatchObject(expected);
  });

  it.each<[string, string, FakeAnswer | null, { ok: true } | { ok: false; error: string }]>([
    ["a good token", "good-token", null, { ok: true }],
    ["400 with an error", "stale", null, { ok: false, error: "Reset link expired." }],
    [
      "400 without",
      "stale",
      { status: 400, body: {} },
      { ok: false, error: "Invalid or expired reset token." },
    ],
    ["500", "good-token", { status: 500 }, { ok: false, error: "Password reset failed. Please try again." }],
  ])("confirmPasswordReset: %s", async (_case, token, forced, expected) => {
    if (forced) env.backend.answers.set("POST /api/auth/password-reset/confirm", forced);
    expect(await auth().confirmPasswordReset(token, "new password")).toEqual(expected);
    const [body] = env.backend.bodiesTo("/api/auth/password-reset/confirm") as Array<Record<string, unknown>>;
    expect(Object.keys(defined(body)).sort()).toEqual([
      "newKekIterations",
      "newKekSalt",
      "newPassword",
      "newWrappedVek",
      "token",
      "vaultWrapCheck",
    ]);
  });

  it("a guest session reads as signed out with nothing missing", async () => {
    expect(await createOpenGuestSession()).toEqual({ ok: true });
    expect(auth()).toMatchObject({ status: "signed-out", sessionTokenMissing: false, user: null });
    expect(await loadSessionToken()).toMatch(/^session-/);
  });

  it.each<[string, FakeAnswer, string]>([
    ["a message", { status: 503, body: { message: "Guests are paused." } }, "Guests are paused."],
    ["an error", { status: 400, body: { error: "no_invites" } }, "no_invites"],
    ["nothing useful", { status: 500, body: "down" }, "Could not start a session."],
  ])("a failed guest session answers %s", async (_case, forced, error) => {
    env.backend.answers.set("POST /api/auth/guest-invite", forced);
    expect(await createOpenGuestSession()).toEqual({ ok: false, error });
  });

  it.each([
    [`someone@${GUEST_DOMAIN}`, true],
    [` Someone@${GUEST_DOMAIN.toUpperCase()} `, true],
    [`someone@not${GUEST_DOMAIN}`, false],
    [ADA, false],
    [null, false],
  ])("isGuestSessionEmail(%j) → %s", (email, expected) => {
    expect(isGuestSessionEmail(email)).toBe(expected);
  });
});

describe("signOut", () => {
  it("shows signed out at once, then runs every step in order even when one fails", async () => {
    await adaWithVault();
    await auth().signIn(ADA, "correct horse");
    const token = defined(auth().sessionToken);
    const steps: string[] = [];
    registerTokenStore({ clear: async () => void steps.push("token store") } as unknown as TokenStore);
    registerAuthLifecycleHooks({
      resetInboxForSignOut: () => steps.push(`inbox reset while ${auth().status}`),
      wipeLocalMailData: async () => {
        steps.push("mail data");
        throw new Error("disk full");
      },
      resetVaultSync: async () => void steps.push("vault sync"),
      forgetFirstSync: () => void steps.push("first sync"),
      resetOAuthRefreshCache: () => void steps.push("oauth cache"),
    });

    const done = auth().signOut();
    expect(auth()).toMatchObject({
      status: "signed-out",
      user: null,
      sessionToken: null,
      sessionOrphaned: false,
    });
    await done;

    expect(steps).toEqual([
      "inbox reset while signed-out",
      "token store",
      "mail data",
      "vault sync",
      "first sync",
      "oauth cache",
    ]);
    expect(await loadSessionToken()).toBeNull();
    expect(isVaultUnlocked()).toBe(false);
    await vi.waitFor(() => expect(env.backend.requestsTo("/api/auth/signout")).toHaveLength(1));
    expect(env.backend.requestsTo("/api/auth/signout")[0]?.headers.authorization).toBe(`Bearer ${token}`);
    registerAuthLifecycleHooks({
      resetInboxForSignOut: undefined,
      wipeLocalMailData: undefined,
      resetVaultSync: undefined,
      forgetFirstSync: undefined,
      resetOAuthRefreshCache: undefined,
    });
  });

  it.each([
    ["orphaned", true],
    ["device-revoked", true],
    [undefined, false],
  ] as const)("reason %s → orphaned %s", async (reason, orphaned) => {
    await auth().signOut(reason ? { reason } : {});
    expect(auth()).toMatchObject({ status: "signed-out", sessionOrphaned: orphaned });
  });
});

describe("the session sentinel", () => {
  it("a burst of vault 401s gives one session check a minute", async () => {
    env.backend.addAccount(ADA, "pw");
    await saveSessionToken(env.backend.openSession(ADA));
    const now = Date.now();
    const clock = vi.spyOn(Date, "now").mockReturnValue(now + 120_000);
    for (let i = 0; i < 10; i += 1) notifyBackendSessionUnauthorized("vault:GET /api/vault/pull");
    await vi.waitFor(() => expect(auth().status).toBe("signed-in"));
    clock.mockReturnValue(now + 150_000);
    notifyBackendSessionUnauthorized("vault:GET /api/vault/pull");
    await new Promise((done) => setTimeout(done, 50));
    expect(env.backend.requestsTo("/api/auth/session")).toHaveLength(1);

    clock.mockReturnValue(now + 180_001);
    notifyBackendSessionUnauthorized("access-token");
    await vi.waitFor(() => expect(env.backend.requestsTo("/api/auth/session")).toHaveLength(2));
  });

  it("a network error during the re-check changes nothing", async () => {
    env.backend.addAccount(ADA, "pw");
    await saveSessionToken(env.backend.openSession(ADA));
    await auth().hydrate();
    env.backend.answers.set("GET /api/auth/session", { drop: true });
    vi.spyOn(Date, "now").mockReturnValue(Date.now() + 10 * 60_000);
    notifyBackendSessionUnauthorized("access-token");
    await vi.waitFor(() => expect(env.backend.requestsTo("/api/auth/session")).toHaveLength(2));
    await vi.waitFor(() => expect(auth().status).toBe("checking"));
    expect(await loadSessionToken()).not.toBeNull();
  });
});
