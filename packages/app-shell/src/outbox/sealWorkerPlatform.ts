import type { CryptoPlatform } from "@corvanta/core/platform/vault/cryptoPlatform";
import { createWebCryptoPlatform } from "@corvanta/core/platform/vault/webCryptoPlatform";

const TAG_BYTES = 16;

// The platform's bytes never sit on shared memory; the cipher's types ask that of them.
const owned = (bytes: Uint8Array) => bytes as Uint8Array<ArrayBuffer>;

/**
 * The sealing worker's platform: the window's, except that AES-GCM runs on
 * the engine's own cipher, which on this thread no pure-code facade replaces.
 * Ten megabytes of attachments seal in milliseconds instead of most of a
 * second; the envelopes are the same bytes. Without that cipher (a page that
 * is not a secure context) the pure code seals.
 */
export function createSealWorkerPlatform(
  subtle: SubtleCrypto | undefined = globalThis.crypto?.subtle,
): CryptoPlatform {
  const platform = createWebCryptoPlatform();
  if (!subtle) return platform;
  return {
    ...platform,
    async aesGcmEncrypt(key, nonce, plaintext) {
      const cipherKey = await subtle.importKey("raw", owned(key), "AES-GCM", false, ["encrypt"]);
      const sealed = new Uint8Array(
        await subtle.encrypt(
          { name: "AES-GCM", iv: owned(nonce), tagLength: TAG_BYTES * 8 },
          cipherKey,
          owned(plaintext),
        ),
      );
      const split = sealed.length - TAG_BYTES;
      return { ciphertext: sealed.subarray(0, split), tag: sealed.subarray(split) };
    },
  };
}
