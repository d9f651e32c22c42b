import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { resetLogSink, setLogSink } from "@corvanta/core/observability/logger";
import type { SecretStorage } from "@corvanta/core/platform/secretStorage/secretStorage";
import { VAULT_SECRET_NAMES } from "@corvanta/core/platform/vault/secretVaultKeychain";
import {
  getUnlockedVek,
  initVaultCrypto,
  isVaultUnlocked,
  lockVault,
} from "@corvanta/core/platform/vault/vaultCrypto";
import { getVaultKeychain } from "@corvanta/core/platform/vault/vaultKeychain";
import {
  generateFreshVaultMaterial,
  tryRestoreUnlockedVek,
  unlockVaultFromKeychain,
} from "@corvanta/core/platform/vault/vaultSignin";
import { createWebCryptoPlatform } from "@corvanta/core/platform/vault/webCryptoPlatform";

import { startSecretDevice, type SecretDevice } from "../../testing/secretDevice";
import { registerDesktopVaultKeychain } from "./registerDesktopVaultKeychain";

initVaultCrypto(createWebCryptoPlatform());

/** The real chain, refusing the n-th write: a credential store that fails part way. */
function refusingWrite(storage: SecretStorage, failing: number): SecretStorage {
  let writes = 0;
  return {
    set: (key, value) => {
      writes += 1;
      return writes === failing ? Promise.reject(new Error("store refused")) : storage.set(key, value);
    },
    get: (key) => storage.get(key),
    remove: (key) => storage.remove(key),
    clear: () => storage.clear(),
  };
}

let device: SecretDevice;
let lines: string[];

beforeEach(async () => {
  lockVault();
  device = await startSecretDevice();
  registerDesktopVaultKeychain(device.secrets);
  lines = [];
  setLogSink((level, _namespace, message) => void lines.push(`${level} ${message}`));
});
afterEach(async () => {
  resetLogSink();
  lockVault();
  await device.close();
});

const keychain = () => {
  const service = getVaultKeychain();
  if (!service) throw new Error("no vault keychain registered");
  return service;
};

describe("the vault key cache in the device's secret chain", () => {
  it("keeps the material across a restart, reading bad numbers as their defaults", async () => {
    await keychain().saveMaterial({
      kekSalt: "c2FsdA==",
      wrappedVek: "w",
      kekVersion: 4,
      vaultWrapCheck: "x",
      kekIterations: 20_000,
    });
    device = await device.restart();
    registerDesktopVaultKeychain(device.secrets);
    expect(await keychain().loadMaterial()).toEqual({
      kekSalt: "c2FsdA==",
      wrappedVek: "w",
      kekVersion: 4,
      kekIterations: 20_000,
      vaultWrapCheck: null,
    });
    await device.secrets.set(VAULT_SECRET_NAMES.kekVersion, "abc");
    await device.secrets.set(VAULT_SECRET_NAMES.kekIterations, "x");
    expect(await keychain().loadMaterial()).toMatchObject({ kekVersion: 0, kekIterations: 10_000 });
    await device.secrets.remove(VAULT_SECRET_NAMES.kekSalt);
    expect(await keychain().loadMaterial()).toBeNull();
  });

  it("clears every material entry when the third write is refused", async () => {
    await keychain().saveMaterial({ kekSalt: "old", wrappedVek: "old", kekVersion: 1, vaultWrapCheck: null });
    registerDesktopVaultKeychain(refusingWrite(device.secrets, 3));
    await expect(
      keychain().saveMaterial({ kekSalt: "new", wrappedVek: "new", kekVersion: 2, vaultWrapCheck: null }),
    ).rejects.toThrow("store refused");
    expect(lines).toContain(
      "warn [vault] saveMaterial partial-failure at stage=kekVersion; clearing all entries to avoid desync",
    );
    for (const name of [
      VAULT_SECRET_NAMES.wrappedVek,
      VAULT_SECRET_NAMES.kekSalt,
      VAULT_SECRET_NAMES.kekVersion,
    ]) {
      expect(await device.secrets.get(name)).toBeNull();
    }
  });

  it("refuses a raw key without its check, and drops both when the check's write fails", async () => {
    await keychain().saveRawVek(new Uint8Array(32).fill(1), null);
    expect(lines).toContain(
      "warn [vault-cold:keychain] saveRawVek: refusing to save raw VEK without localWrapCheck",
    );
    expect(await keychain().loadRawVek()).toBeNull();
    registerDesktopVaultKeychain(refusingWrite(device.secrets, 2));
    await expect(keychain().saveRawVek(new Uint8Array(32).fill(1), "check")).rejects.toThrow("store refused");
    expect(await device.secrets.get(VAULT_SECRET_NAMES.rawVek)).toBeNull();
  });

  it("a password unlock warms the next start; a 31-byte or unchecked key is evicted", async () => {
    const fresh = await generateFreshVaultMaterial("correct horse", 1_000);
    const made = Uint8Array.from(fresh.vek);
    await keychain().saveMaterial({ ...fresh, kekVersion: 1, vaultWrapCheck: null });
    await expect(unlockVaultFromKeychain("wrong")).rejects.toMatchObject({ reason: "decrypt-failed" });
    expect(await unlockVaultFromKeychain("correct horse")).toBe(true);
    lockVault();

    device = await device.restart();
    registerDesktopVaultKeychain(device.secrets);
    expect(await tryRestoreUnlockedVek()).toBe(true);
    expect(getUnlockedVek()).toEqual(made);
    lockVault();

    await device.secrets.set(VAULT_SECRET_NAMES.rawVek, Buffer.alloc(31, 2).toString("base64"));
    expect(await tryRestoreUnlockedVek()).toBe(false);
    expect(await device.secrets.get(VAULT_SECRET_NAMES.rawVek)).toBeNull();

    await device.secrets.set(VAULT_SECRET_NAMES.rawVek, Buffer.from(made).toString("base64"));
    expect(await tryRestoreUnlockedVek()).toBe(false);
    expect(isVaultUnlocked()).toBe(false);
    expect(await device.secrets.get(VAULT_SECRET_NAMES.rawVek)).toBeNull();
    expect(await keychain().loadMaterial()).not.toBeNull();
  });

  it("without cached material the prompt's first try answers false", async () => {
    expect(await unlockVaultFromKeychain("anything")).toBe(false);
  });

  it("no cached key or material lands in a log line", async () => {
    const fresh = await generateFreshVaultMaterial("pw", 1_000);
    await keychain().saveMaterial({ ...fresh, kekVersion: 1, vaultWrapCheck: null });
    await unlockVaultFromKeychain("pw");
    const secrets = [fresh.kekSalt, fresh.wrappedVek, Buffer.from(fresh.vek).toString("base64"), "pw"];
    for (const line of lines) for (const secret of secrets) expect(line).not.toContain(secret);
  });
});
