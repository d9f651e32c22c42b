import { describe, expect, it, vi } from "vitest";

import { VaultCryptoError } from "@corvanta/core/platform/vault/vaultCryptoError";

import type { AuthResult, VaultLockReason } from "../stores/auth/authTypes";
import {
  MISSING_EMAIL_TEXT,
  STILL_LOCKED_TEXT,
  UNEXPECTED_TEXT,
  WRONG_PASSWORD_TEXT,
  unlockFromPrompt,
  type PromptUnlockDeps,
} from "./promptUnlock";

type Cache = "opens" | "none" | "refuses" | "breaks";
type Backend = "ok-unlocks" | "ok-stays-locked" | "invalid" | "silent-failure" | "breaks";

function deps(
  lockReason: VaultLockReason | null,
  cache: Cache,
  backend: Backend,
  email: string | null = "ada@example.org",
) {
  let unlocked = false;
  const signIn = vi.fn(async (): Promise<AuthResult> => {
    if (backend === "breaks") throw new Error("boom");
    if (backend === "invalid") return { ok: false, error: "Invalid credentials." };
    if (backend === "silent-failure") return { ok: false, error: "" };
    unlocked = backend === "ok-unlocks";
    return { ok: true };
  });
  const unlockFromKeychain = vi.fn(async () => {
    if (cache === "refuses") throw new VaultCryptoError("decrypt-failed", "decryptFromBlob: bad tag");
    if (cache === "breaks") throw new Error("storage down");
    unlocked = cache === "opens";
    return cache === "opens";
  });
  const built: PromptUnlockDeps = {
    email,
    lockReason,
    signIn,
    unlockFromKeychain,
    isUnlocked: () => unlocked,
  };
  return { built, signIn, unlockFromKeychain };
}

describe("the unlock prompt's submit", () => {
  it.each<[string, VaultLockReason | null, Cache, Backend, string | null, boolean]>([
    ["the cache opens: no sign-in", null, "opens", "invalid", null, false],
    ["nothing cached: the backend signs in", null, "none", "ok-unlocks", null, true],
    ["nothing cached, backend refuses: its error", null, "none", "invalid", "Invalid credentials.", true],
    ["nothing cached, failure without text", null, "none", "silent-failure", WRONG_PASSWORD_TEXT, true],
    ["the cache refuses, the backend takes a newer password", null, "refuses", "ok-unlocks", null, true],
    ["the cache and the backend refuse", null, "refuses", "invalid", WRONG_PASSWORD_TEXT, true],
    ["the storage fails", null, "breaks", "ok-unlocks", UNEXPECTED_TEXT, false],
    ["stale key: straight to the backend", "kek_version_stale", "opens", "ok-unlocks", null, true],
    [
      "wrong check: straight to the backend",
      "sentinel-mismatch",
      "opens",
      "invalid",
      "Invalid credentials.",
      true,
    ],
    ["signed in but still locked", "kek_version_stale", "opens", "ok-stays-locked", STILL_LOCKED_TEXT, true],
    ["the sign-in throws", null, "none", "breaks", UNEXPECTED_TEXT, true],
  ])("%s", async (_name, reason, cache, backend, shown, signedIn) => {
    const { built, signIn, unlockFromKeychain } = deps(reason, cache, backend);
    expect(await unlockFromPrompt("typed", built)).toBe(shown);
    expect(signIn.mock.calls.length > 0).toBe(signedIn);
    if (reason) expect(unlockFromKeychain).not.toHaveBeenCalled();
    if (signedIn) expect(signIn).toHaveBeenCalledWith("ada@example.org", "typed");
  });

  it("without an address asks to sign out and back in", async () => {
    const { built, signIn } = deps("kek_version_stale", "none", "ok-unlocks", null);
    expect(await unlockFromPrompt("typed", built)).toBe(MISSING_EMAIL_TEXT);
    expect(signIn).not.toHaveBeenCalled();
  });
});
