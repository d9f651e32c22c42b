import { beforeEach, describe, expect, it } from "vitest";

import { FakeBackend } from "../../testing/fakeBackend";
import { registerDeviceIdProvider } from "../backend/deviceId";
import { registerSessionTokenService } from "../backend/sessionToken";
import { getUnlockedVek, initVaultCrypto, isVaultUnlocked, lockVault, setUnlockedVek } from "./vaultCrypto";
import { registerVaultKeychain, type VaultKeychainService, type VaultUnlockMaterial } from "./vaultKeychain";
import {
  generateFreshVaultMaterial,
  lockAndClearVault,
  persistUnlockedVek,
  probeVaultWrapCheck,
  tryRestoreUnlockedVek,
  unlockVaultFromSignin,
} from "./vaultSignin";
import { createWebCryptoPlatform } from "./webCryptoPlatform";

/** The device cache as plain memory: what it holds is what the functions wrote. */
class MemoryKeychain implements VaultKeychainService {
  material: VaultUnlockMaterial | null = null;
  raw: Uint8Array | null = null;
  check: string | null = null;
  async loadMaterial() {
    return this.material;
  }
  async saveMaterial(material: VaultUnlockMaterial) {
    this.material = material;
  }
  async clear() {
    this.material = null;
    this.raw = null;
    this.check = null;
  }
  async saveRawVek(key: Uint8Array | null, check: string | null) {
    this.raw = key ? Uint8Array.from(key) : null;
    this.check = check;
  }
  async loadRawVek() {
    return this.raw;
  }
  async loadLocalWrapCheck() {
    return this.check;
  }
}

initVaultCrypto(createWebCryptoPlatform());
let keychain: MemoryKeychain;

beforeEach(() => {
  lockVault();
  keychain = new MemoryKeychain();
  registerVaultKeychain(keychain);
});

const material = (fresh: Awaited<ReturnType<typeof generateFreshVaultMaterial>>): VaultUnlockMaterial => ({
  kekSalt: fresh.kekSalt,
  wrappedVek: fresh.wrappedVek,
  kekVersion: 1,
  vaultWrapCheck: fresh.vaultWrapCheck,
  kekIterations: fresh.kekIterations,
});

describe("the vault's sign-in steps", () => {
  it("fresh material opens under its password only, to the key it was made with", async () => {
    const fresh = await generateFreshVaultMaterial("pw", 1_000);
    const made = Uint8Array.from(fresh.vek);
    await expect(unlockVaultFromSignin("not pw", material(fresh))).rejects.toMatchObject({
      reason: "decrypt-failed",
    });
    expect(isVaultUnlocked()).toBe(false);
    await unlockVaultFromSignin("pw", material(fresh));
    expect(getUnlockedVek()).toEqual(made);
    expect(await probeVaultWrapCheck(fresh.vaultWrapCheck)).toBe("ok");
  });

  it("without material says so, for the caller to seed it", async () => {
    await expect(
      unlockVaultFromSignin("pw", { kekSalt: null, wrappedVek: null, kekVersion: 0, vaultWrapCheck: null }),
    ).rejects.toMatchObject({ reason: "bad-format" });
  });

  it("a target count equal to the current one makes no network call", async () => {
    const backend = await new FakeBackend().start();
    try {
      registerDeviceIdProvider(async () => "device");
      registerSessionTokenService({
        loadSessionToken: async () => "t",
        saveSessionToken: async () => undefined,
        clearSessionToken: async () => undefined,
      });
      const fresh = await generateFreshVaultMaterial("pw");
      await unlockVaultFromSignin("pw", material(fresh), 10_000);
      expect(backend.received).toEqual([]);
    } finally {
      await backend.stop();
    }
  });

  it.each([
    ["no check", null, "absent"],
    ["a check under another key", "other", "mismatch"],
    ["garbage", "v1:not-an-envelope", "mismatch"],
  ] as const)("probes %s as %s", async (_case, check, expected) => {
    setUnlockedVek(new Uint8Array(32).fill(7));
    const other = (await generateFreshVaultMaterial("x", 1_000)).vaultWrapCheck;
    expect(await probeVaultWrapCheck(check === "other" ? other : check)).toBe(expected);
  });
});

describe("tryRestoreUnlockedVek", () => {
  it("restores a cached key whose local check holds", async () => {
    setUnlockedVek(new Uint8Array(32).fill(3));
    await persistUnlockedVek();
    lockVault();
    expect(await tryRestoreUnlockedVek()).toBe(true);
    expect(getUnlockedVek()).toEqual(new Uint8Array(32).fill(3));
  });

  it("evicts a key cached without its local check", async () => {
    keychain.raw = new Uint8Array(32).fill(4);
    expect(await tryRestoreUnlockedVek()).toBe(false);
    expect(isVaultUnlocked()).toBe(false);
    expect(keychain.raw).toBeNull();
  });

  it("evicts a key of the wrong length", async () => {
    keychain.raw = new Uint8Array(31);
    expect(await tryRestoreUnlockedVek()).toBe(false);
    expect(keychain.raw).toBeNull();
    expect(isVaultUnlocked()).toBe(false);
  });

  it("a key that fails its check locks again and is forgotten, the material kept", async () => {
    setUnlockedVek(new Uint8Array(32).fill(5));
    await persistUnlockedVek();
    keychain.raw = new Uint8Array(32).fill(6);
    keychain.material = { kekSalt: "s", wrappedVek: "w", kekVersion: 2, vaultWrapCheck: null };
    lockVault();
    expect(await tryRestoreUnlockedVek()).toBe(false);
    expect(isVaultUnlocked()).toBe(false);
    expect(keychain.raw).toBeNull();
    expect(keychain.material).not.toBeNull();
  });

  it("sign-out locks and empties the cache", async () => {
    setUnlockedVek(new Uint8Array(32).fill(8));
    await persistUnlockedVek();
    await lockAndClearVault();
    expect(isVaultUnlocked()).toBe(false);
    expect([keychain.raw, keychain.check, keychain.material]).toEqual([null, null, null]);
  });
});
