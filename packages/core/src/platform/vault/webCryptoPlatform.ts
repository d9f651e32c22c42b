import { pbkdf2Async } from "@noble/hashes/pbkdf2.js";
import { sha256 } from "@noble/hashes/sha2.js";

import { loadAesCiphers } from "../crypto/aesCiphers";
import type { CryptoPlatform } from "./cryptoPlatform";

const TAG_LENGTH = 16;
// PBKDF2 gives the script thread back about this often, so the window stays responsive.
const PBKDF2_YIELD_MS = 250;

/**
 * The vault's platform in the page: PBKDF2 and AES-GCM in pure code (the
 * page's own `crypto.subtle` is replaced by a restricted facade), only the
 * random bytes from the page's cryptographic source.
 */
export function createWebCryptoPlatform(
  randomSource: () => Pick<Crypto, "getRandomValues"> | undefined = () => globalThis.crypto,
): CryptoPlatform {
  return {
    getRandomBytes(length) {
      const source = randomSource();
      if (typeof source?.getRandomValues !== "function") {
        throw new Error("createWebCryptoPlatform: no cryptographic random source in this page");
      }
      return source.getRandomValues(new Uint8Array(length));
    },
    pbkdf2Sha256: (password, salt, iterations, keyLength) =>
      pbkdf2Async(sha256, password, salt, { c: iterations, dkLen: keyLength, asyncTick: PBKDF2_YIELD_MS }),
    async aesGcmEncrypt(key, nonce, plaintext) {
      const { gcm } = await loadAesCiphers();
      const sealed = gcm(key, nonce).encrypt(plaintext);
      const split = sealed.length - TAG_LENGTH;
      return { ciphertext: sealed.slice(0, split), tag: sealed.slice(split) };
    },
    async aesGcmDecrypt(key, nonce, ciphertext, tag) {
      const { gcm } = await loadAesCiphers();
      const sealed = new Uint8Array(ciphertext.length + tag.length);
      sealed.set(ciphertext);
      sealed.set(tag, ciphertext.length);
      return gcm(key, nonce).decrypt(sealed);
    },
  };
}
