import { describe, expect, it } from "vitest";

import { createWebCryptoPlatform } from "@corvanta/core/platform/vault/webCryptoPlatform";

import { createSealWorkerPlatform } from "./sealWorkerPlatform";

const bytes = (length: number, seed: number) =>
  Uint8Array.from({ length }, (_, n) => (n * 151 + seed * 29 + (n >> 8)) & 255);
const hex = (value: Uint8Array) => Buffer.from(value).toString("hex");
const pure = createWebCryptoPlatform();
// Node's WebCrypto stands in for the engine's.
const worker = createSealWorkerPlatform(globalThis.crypto.subtle);

// What the worker seals, the viewer opens with the pure-code cipher: the two must agree on every byte.
describe("the sealing worker's AES-GCM", () => {
  it.each([
    ["nothing", 0],
    ["one byte", 1],
    ["one block", 16],
    ["a part block", 1_001],
    ["megabytes", 3 * 1024 * 1024 + 5],
  ])("seals %s as the pure-code cipher does", async (_case, length) => {
    const key = bytes(32, length);
    const nonce = bytes(12, length + 1);
    const plaintext = bytes(length, 3);
    const [native, script] = await Promise.all([
      worker.aesGcmEncrypt(key, nonce, plaintext),
      pure.aesGcmEncrypt(key, nonce, plaintext),
    ]);
    expect(hex(native.tag)).toBe(hex(script.tag));
    expect(Buffer.from(native.ciphertext).equals(Buffer.from(script.ciphertext))).toBe(true);
    const opened = await pure.aesGcmDecrypt(key, nonce, native.ciphertext, native.tag);
    expect(Buffer.from(opened).equals(Buffer.from(plaintext))).toBe(true);
  });

  it("seals in pure code where the engine has no cipher", async () => {
    const fallback = createSealWorkerPlatform(undefined);
    const key = bytes(32, 9);
    const nonce = bytes(12, 9);
    const sealed = await fallback.aesGcmEncrypt(key, nonce, bytes(40, 9));
    expect(hex(sealed.tag)).toBe(hex((await pure.aesGcmEncrypt(key, nonce, bytes(40, 9))).tag));
  });
});
