import { hexToBytes } from "@noble/hashes/utils.js";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import {
  registerTelemetry,
  setTelemetryEnabled,
  unregisterTelemetry,
  type TelemetryProvider,
} from "../../observability/telemetry";
import { base64ToBytes, bytesToBase64 } from "../../utils/base64";
import type { CryptoPlatform } from "./cryptoPlatform";
import vectors from "./fixtures/vaultVectors.json";
import {
  decryptSecretBlob,
  decryptStringWithVek,
  decryptWithKey,
  deriveKek,
  encryptSecretBlob,
  encryptSecretBlobWithKey,
  encryptStringWithVek,
  encryptWithKey,
  generateKekSalt,
  generateVek,
  getUnlockedVek,
  initVaultCrypto,
  isVaultUnlocked,
  lockVault,
  setUnlockedVek,
  subscribeVaultUnlocked,
  unlockVaultFromWrapped,
  unlockVaultWithPassword,
  unwrapVek,
  wrapVek,
} from "./vaultCrypto";
import type { VaultCryptoError } from "./vaultCryptoError";
import { createWebCryptoPlatform } from "./webCryptoPlatform";

// Vectors: fixtures/makeVaultVectors.py (Python hashlib and `cryptography`).
const salt = hexToBytes(vectors.saltHex);
const kek = hexToBytes(vectors.kek10000Hex);
const vek = hexToBytes(vectors.vekHex);

/** The page's platform, with the nonces a test hands it. */
function platformWithNonces(...nonces: string[]): CryptoPlatform {
  const real = createWebCryptoPlatform();
  return {
    ...real,
    getRandomBytes: (length) => {
      const next = nonces.shift();
      return next === undefined ? real.getRandomBytes(length) : hexToBytes(next);
    },
  };
}

async function failure(promise: Promise<unknown> | (() => unknown)): Promise<VaultCryptoError> {
  try {
    await (typeof promise === "function" ? promise() : promise);
  } catch (error) {
    // By name: a module loaded afresh brings its own class.
    expect((error as Error).name).toBe("VaultCryptoError");
    return error as VaultCryptoError;
  }
  throw new Error("expected a VaultCryptoError");
}

beforeEach(() => {
  lockVault();
  initVaultCrypto(createWebCryptoPlatform());
});

afterEach(() => vi.restoreAllMocks());

describe("known answers from an independent implementation", () => {
  it("derives the KEK with PBKDF2-SHA256 at 10,000 iterations by default, and the count matters", async () => {
    expect(await deriveKek(vectors.password, salt)).toEqual(kek);
    expect(await deriveKek(vectors.password, salt, 10_001)).toEqual(hexToBytes(vectors.kek10001Hex));
  });

  it("honours the platform's iteration override when the caller passes none", async () => {
    initVaultCrypto({ ...createWebCryptoPlatform(), pbkdf2Iterations: 10_001 });
    expect(await deriveKek(vectors.password, salt)).toEqual(hexToBytes(vectors.kek10001Hex));
  });

  it("lays out envelopes byte for byte as the reference does", async () => {
    initVaultCrypto(platformWithNonces(vectors.wrapNonceHex, vectors.blobNonceHex, vectors.blobNonceHex));
    expect(await wrapVek(vek, kek)).toBe(vectors.wrappedVek);
    setUnlockedVek(vek);
    expect(await encryptSecretBlob(JSON.parse(vectors.blobJson))).toBe(vectors.blobEnvelope);
    expect(await encryptStringWithVek(vectors.text)).toBe(vectors.textEnvelope);
  });

  it("unlocks with the password and reads what the reference sealed", async () => {
    await unlockVaultWithPassword(vectors.password, vectors.wrappedVek, salt);
    expect(getUnlockedVek()).toEqual(vek);
    expect(await decryptSecretBlob(vectors.blobEnvelope)).toEqual(JSON.parse(vectors.blobJson));
    expect(await decryptStringWithVek(vectors.textEnvelope)).toBe(vectors.text);
    expect(await decryptStringWithVek(vectors.emptyEnvelope)).toBe("");
  });
});

describe("envelopes", () => {
  it("takes a fresh nonce each time: the same plaintext seals differently and both open", async () => {
    setUnlockedVek(vek);
    const first = await encryptStringWithVek("same");
    const second = await encryptStringWithVek("same");
    expect(first).not.toBe(second);
    expect(await decryptStringWithVek(first)).toBe("same");
    expect(await decryptStringWithVek(second)).toBe("same");
  });

  it("fails every flipped bit of nonce, ciphertext or tag alike, as decrypt-failed", async () => {
    const sealed = base64ToBytes(vectors.textEnvelope);
    for (let at = 1; at < sealed.length; at++) {
      const tampered = Uint8Array.from(sealed);
      tampered[at] = (tampered[at] as number) ^ (1 << (at % 8));
      const error = await failure(decryptWithKey(vek, bytesToBase64(tampered)));
      expect(error.reason).toBe("decrypt-failed");
      expect(error.message).toMatch(/^decryptFromBlob: /);
    }
  });

  it.each([
    [
      "another version byte",
      () => bytesWith(0, 0x02),
      "unknown-version",
      "decryptFromBlob: unsupported format version 0x2",
    ],
    [
      "a version in two hex digits",
      () => bytesWith(0, 0xab),
      "unknown-version",
      "decryptFromBlob: unsupported format version 0xab",
    ],
    [
      "28 bytes",
      () => bytesToBase64(new Uint8Array(28).fill(1)),
      "bad-format",
      "decryptFromBlob: blob shorter than minimum (28 < 29)",
    ],
    ["text that is not base64", () => "not*base64!", "bad-format", "decryptFromBlob: not valid base64 ("],
  ])("refuses %s", async (_case, envelope, reason, message) => {
    const error = await failure(decryptWithKey(vek, envelope()));
    expect(error.reason).toBe(reason);
    expect(error.message.startsWith(message)).toBe(true);
  });

  it("opens the shortest envelope (29 bytes, empty plaintext)", async () => {
    expect(base64ToBytes(vectors.emptyEnvelope)).toHaveLength(29);
    expect(await decryptWithKey(vek, vectors.emptyEnvelope)).toEqual(new Uint8Array());
  });

  it("refuses to unwrap under a KEK of another iteration count", async () => {
    const wrongKek = await deriveKek(vectors.password, salt, 10_001);
    expect((await failure(unwrapVek(vectors.wrappedVek, wrongKek))).reason).toBe("decrypt-failed");
    expect(await unwrapVek(vectors.wrappedVek, kek)).toEqual(vek);
  });
});

function bytesWith(at: number, value: number): string {
  const bytes = base64ToBytes(vectors.textEnvelope);
  bytes[at] = value;
  return bytesToBase64(bytes);
}

describe("the loaded vault key", () => {
  it.each([
    ["encryptSecretBlob", () => encryptSecretBlob({ accessToken: "t" })],
    ["decryptSecretBlob", () => decryptSecretBlob(vectors.blobEnvelope)],
    ["encryptStringWithVek", () => encryptStringWithVek("x")],
    ["decryptStringWithVek", () => decryptStringWithVek(vectors.textEnvelope)],
  ])("%s needs an unlocked vault", async (operation, run) => {
    const error = await failure(run());
    expect(error.reason).toBe("vault-locked");
    expect(error.message).toBe(`${operation}: no VEK loaded — unlock the vault first`);
  });

  it("checks key lengths before anything is stored or sealed", async () => {
    setUnlockedVek(vek);
    const install = await failure(() => setUnlockedVek(new Uint8Array(31)));
    expect([install.reason, install.message]).toEqual([
      "bad-format",
      "setUnlockedVek: expected 32 bytes, got 31",
    ]);
    expect(getUnlockedVek()).toEqual(vek);

    const withKey = await failure(encryptSecretBlobWithKey(new Uint8Array(16), {}));
    expect([withKey.reason, withKey.message]).toEqual([
      "bad-format",
      "encryptSecretBlobWithKey: key length 16 != 32",
    ]);
    expect((await failure(encryptWithKey(new Uint8Array(24), new Uint8Array(1)))).reason).toBe("bad-format");
  });

  it("seals under an explicit key without touching the loaded one", async () => {
    setUnlockedVek(vek);
    const minted = generateVek();
    const envelope = await encryptSecretBlobWithKey(minted, { refreshToken: "r" });
    expect(getUnlockedVek()).toEqual(vek);
    expect((await failure(decryptSecretBlob(envelope))).reason).toBe("decrypt-failed");
    setUnlockedVek(minted);
    expect(await decryptSecretBlob(envelope)).toEqual({ refreshToken: "r" });
  });

  it("reads JSON that is no object, or no JSON, as bad-format, and warns of an empty blob", async () => {
    setUnlockedVek(vek);
    const notJson = await failure(decryptSecretBlob(vectors.notJsonEnvelope));
    expect(notJson.reason).toBe("bad-format");
    expect(notJson.message).toMatch(/^decryptSecretBlob: payload was not valid JSON: /);
    expect(notJson.message).not.toContain("not json"); // the decrypted text stays out of messages and logs
    expect((await failure(decryptSecretBlob(await encryptStringWithVek("null")))).reason).toBe("bad-format");

    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const captured: string[] = [];
    registerTelemetry({
      captureMessage: (message: string) => captured.push(message),
    } as unknown as TelemetryProvider);
    setTelemetryEnabled(true);
    expect(await decryptSecretBlob(vectors.emptyObjectEnvelope)).toEqual({});
    setTelemetryEnabled(false);
    unregisterTelemetry();
    expect(warn).toHaveBeenCalledOnce();
    expect(captured).toEqual(["vault.decrypt.empty-blob"]);
  });

  it("locks by zeroing: the key is gone and the copies handed out stay the caller's", async () => {
    await unlockVaultFromWrapped(vectors.wrappedVek, kek);
    const copy = getUnlockedVek();
    lockVault();
    expect(isVaultUnlocked()).toBe(false);
    expect(getUnlockedVek()).toBeNull();
    expect(copy).toEqual(vek);
  });

  it("fails to make a key in a page without a cryptographic random source", () => {
    initVaultCrypto(createWebCryptoPlatform(() => undefined));
    expect(() => generateVek()).toThrow("no cryptographic random source");
  });

  it("makes keys and salts of 32 random bytes", () => {
    expect(generateVek()).toHaveLength(32);
    expect(generateKekSalt()).toHaveLength(32);
    expect(generateVek()).not.toEqual(generateVek());
  });
});

describe("unlock listeners", () => {
  it("fire on the first install after a lock only, each in its own guard", () => {
    const calls: string[] = [];
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const stopThrowing = subscribeVaultUnlocked(() => {
      throw new Error("listener bug");
    });
    const stop = subscribeVaultUnlocked(() => calls.push("unlocked"));

    setUnlockedVek(vek);
    setUnlockedVek(generateVek());
    expect(calls).toEqual(["unlocked"]);
    lockVault();
    setUnlockedVek(vek);
    expect(calls).toEqual(["unlocked", "unlocked"]);

    stop();
    stopThrowing();
    lockVault();
    setUnlockedVek(vek);
    expect(calls).toHaveLength(2);
  });
});

describe("before initialisation", () => {
  it("refuses every cryptographic operation", async () => {
    vi.resetModules();
    const fresh = await import("./vaultCrypto");
    const error = await failure(() => fresh.generateVek());
    expect(error.reason).toBe("not-initialized");
    expect(error.message).toBe("vaultCrypto: initVaultCrypto(platform) must be called before use");
    expect((await failure(fresh.deriveKek("p", salt))).reason).toBe("not-initialized");
  });
});
