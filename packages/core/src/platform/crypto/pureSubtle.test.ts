import { createHash } from "node:crypto";

import { hexToBytes } from "@noble/hashes/utils.js";
import { describe, expect, it } from "vitest";

import vectors from "./fixtures/subtleVectors.json";
import { getNativeSubtle, installPureSubtle } from "./installPureSubtle";
import { PureSubtle } from "./pureSubtle";

// Vectors: fixtures/makeSubtleVectors.py (Python hashlib, hmac and `cryptography`).
const subtle = new PureSubtle();
const plain = hexToBytes(vectors.plainHex);
const key16 = hexToBytes(vectors.key16Hex);
const key32 = hexToBytes(vectors.key32Hex);
const iv = hexToBytes(vectors.iv16Hex);
const nonce = hexToBytes(vectors.nonce12Hex);
const aad = hexToBytes(vectors.aadHex);
const hex = (buffer: ArrayBuffer): string => Buffer.from(buffer).toString("hex");

describe("the pure-code hash and cipher facade", () => {
  it.each(Object.entries(vectors.digestAbc))(
    "digests %s of 'abc' to the standard value",
    async (name, expected) => {
      expect(hex(await subtle.digest(name, new TextEncoder().encode("abc")))).toBe(expected);
      expect(hex(await subtle.digest({ name }, new TextEncoder().encode("abc").buffer))).toBe(expected);
    },
  );

  it("digests megabytes in slices, giving the thread back between them, of the bytes as they were asked", async () => {
    const data = Uint8Array.from({ length: 3 * (1 << 20) + 17 }, (_, i) => (i * 31) % 256);
    const expected = createHash("sha256").update(data).digest("hex");
    let timerRan = false;
    setTimeout(() => (timerRan = true), 0);
    const digest = subtle.digest("SHA-256", data);
    data.fill(0);
    expect(hex(await digest)).toBe(expected);
    expect(timerRan).toBe(true);
    expect(hex(await subtle.digest("SHA-256", new Uint8Array(0)))).toBe(createHash("sha256").digest("hex"));
  });

  it("encrypts and decrypts AES-CBC with PKCS#7 padding", async () => {
    const key = await subtle.importKey("raw", key32, "AES-CBC", false, ["encrypt", "decrypt"]);
    const sealed = await subtle.encrypt({ name: "AES-CBC", iv }, key, plain);
    expect(hex(sealed)).toBe(vectors.aesCbcHex);
    expect(new Uint8Array(await subtle.decrypt({ name: "AES-CBC", iv }, key, sealed))).toEqual(plain);
  });

  it("encrypts AES-GCM with the tag appended, with and without additional data, and refuses a bad tag", async () => {
    const key = await subtle.importKey("raw", key32, { name: "AES-GCM" }, false, ["encrypt", "decrypt"]);
    const sealed = await subtle.encrypt({ name: "AES-GCM", iv: nonce, additionalData: aad }, key, plain);
    expect(hex(sealed)).toBe(vectors.aesGcmHex);
    expect(
      new Uint8Array(await subtle.decrypt({ name: "AES-GCM", iv: nonce, additionalData: aad }, key, sealed)),
    ).toEqual(plain);
    await expect(subtle.decrypt({ name: "AES-GCM", iv: nonce }, key, sealed)).rejects.toThrow();

    const short = await subtle.importKey("raw", key16, "AES-GCM", false, ["encrypt"]);
    expect(hex(await subtle.encrypt({ name: "AES-GCM", iv: nonce }, short, plain))).toBe(
      vectors.aesGcmNoAadHex,
    );
  });

  it("signs HMAC with the key's hash (SHA-256 by default) and verifies only the right signature", async () => {
    const key = await subtle.importKey("raw", key32, { name: "HMAC" }, false, ["sign", "verify"]);
    const signature = await subtle.sign("HMAC", key, plain);
    expect(hex(signature)).toBe(vectors.hmacSha256Hex);
    expect(await subtle.verify("HMAC", key, signature, plain)).toBe(true);
    const forged = new Uint8Array(signature);
    forged[0] = (forged[0] as number) ^ 1;
    expect(await subtle.verify("HMAC", key, forged, plain)).toBe(false);
    expect(await subtle.verify("HMAC", key, forged.subarray(1), plain)).toBe(false);

    const key512 = await subtle.importKey("raw", key16, { name: "HMAC", hash: { name: "SHA-512" } }, false, [
      "sign",
    ]);
    expect(hex(await subtle.sign({ name: "HMAC" }, key512, plain))).toBe(vectors.hmacSha512Hex);
  });

  it("derives HKDF bits with the given hash, salt and info, both empty when absent", async () => {
    const key = await subtle.importKey("raw", key32, "HKDF", false, ["deriveBits"]);
    const salted = {
      name: "HKDF",
      hash: "SHA-256",
      salt: new TextEncoder().encode("salty"),
      info: new TextEncoder().encode("context"),
    };
    expect(hex(await subtle.deriveBits(salted, key, 42 * 8))).toBe(vectors.hkdfSha256SaltInfo42Hex);
    expect(hex(await subtle.deriveBits({ name: "HKDF", hash: "SHA-512" }, key, 256))).toBe(
      vectors.hkdfSha512Plain32Hex,
    );
  });

  it("wraps and unwraps raw keys with AES-KW, and exports imported keys", async () => {
    const kek = await subtle.importKey("raw", key16, "AES-KW", false, ["wrapKey", "unwrapKey"]);
    const inner = await subtle.importKey("raw", key32, "AES-GCM", true, ["encrypt"]);
    const wrapped = await subtle.wrapKey("raw", inner, kek, "AES-KW");
    expect(hex(wrapped)).toBe(vectors.aesKwHex);
    const unwrapped = await subtle.unwrapKey("raw", wrapped, kek, "AES-KW", "AES-GCM", true, ["encrypt"]);
    expect(hex(await subtle.exportKey("raw", unwrapped))).toBe(vectors.key32Hex);
  });

  it.each([
    ["an Ed25519 key", () => subtle.importKey("raw", key32, "Ed25519", false, ["verify"])],
    ["an X25519 key", () => subtle.importKey("raw", key32, { name: "X25519" }, false, [])],
    ["an ECDSA key", () => subtle.importKey("raw", key32, { name: "ECDSA", namedCurve: "P-256" }, false, [])],
    ["an RSA key", () => subtle.importKey("raw", key32, { name: "RSA-OAEP" }, false, [])],
    ["a key format other than raw", () => subtle.importKey("jwk", key32, "AES-GCM", false, [])],
    ["a hash outside SHA-1 and SHA-2", () => subtle.digest("MD5", plain)],
    ["generateKey", () => subtle.generateKey()],
    ["deriveKey", () => subtle.deriveKey()],
    [
      "AES-CTR encryption",
      async () =>
        subtle.encrypt(
          { name: "AES-CTR" },
          await subtle.importKey("raw", key16, "AES-CTR", false, []),
          plain,
        ),
    ],
    [
      "PBKDF2 bits",
      async () =>
        subtle.deriveBits({ name: "PBKDF2" }, await subtle.importKey("raw", key16, "PBKDF2", false, []), 256),
    ],
  ])("refuses %s with NotSupportedError", async (_case, run) => {
    await expect(run()).rejects.toMatchObject({ name: "NotSupportedError" });
  });
});

describe("installing the facade", () => {
  it("replaces crypto.subtle once, keeps the native one reachable and the random source untouched", async () => {
    const native = { digest: () => "native" };
    const getRandomValues = <T>(array: T): T => array;
    const page = { crypto: { subtle: native, getRandomValues } };

    expect(installPureSubtle(page)).toBe(true);
    expect(page.crypto.subtle).toBeInstanceOf(PureSubtle);
    expect(page.crypto.getRandomValues).toBe(getRandomValues);
    expect(getNativeSubtle(page)).toBe(native);

    const installed = page.crypto.subtle;
    expect(installPureSubtle(page)).toBe(false);
    expect(page.crypto.subtle).toBe(installed);
    expect(getNativeSubtle(page)).toBe(native);
  });
});
