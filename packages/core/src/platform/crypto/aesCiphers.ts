// The AES module builds its lookup tables (some 400 KB) when it is evaluated:
// tens of milliseconds on the page's thread if start-up imported it. Its users
// load it with their first cipher call instead.
import type * as aes from "@noble/ciphers/aes.js";

export type AesCiphers = typeof aes;

let loading: Promise<AesCiphers> | null = null;

/** The AES ciphers, loaded once; a failed load is tried again by the next call. */
export function loadAesCiphers(): Promise<AesCiphers> {
  loading ??= import("@noble/ciphers/aes.js").catch((error: unknown) => {
    loading = null;
    throw error;
  });
  return loading;
}
