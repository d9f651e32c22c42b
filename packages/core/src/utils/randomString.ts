// The RFC 7636 verifier alphabet, which vault account ids also accept.
const ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
// The largest multiple of the alphabet's size below 256: bytes at or above it
// are dropped, so every character is equally likely.
const ACCEPT_BELOW = Math.floor(256 / ALPHABET.length) * ALPHABET.length;

interface RandomSource {
  getRandomValues?: (bytes: Uint8Array) => Uint8Array;
}

/** A random identifier of `length` characters from the cryptographic random source. */
export function generateRandomString(
  length: number,
  source: RandomSource | undefined = globalThis.crypto,
): string {
  if (!Number.isInteger(length) || length <= 0) {
    throw new Error(`generateRandomString: length must be a positive integer (got ${length})`);
  }
  if (typeof source?.getRandomValues !== "function") {
    throw new Error("generateRandomString: no cryptographic random source on this runtime");
  }
  let text = "";
  while (text.length < length) {
    const missing = length - text.length;
    const bytes = source.getRandomValues(new Uint8Array(Math.ceil(missing * 1.5)));
    for (const byte of bytes) {
      if (byte >= ACCEPT_BELOW) continue;
      text += ALPHABET[byte % ALPHABET.length];
      if (text.length === length) break;
    }
  }
  return text;
}
