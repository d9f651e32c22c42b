const ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const PAD = "=".charCodeAt(0);
const littleEndian = new Uint8Array(Uint16Array.of(1).buffer)[0] === 1;
/** Two symbols per 12 bits, as one 16-bit store in memory order. */
const PAIRS = Uint16Array.from({ length: 4096 }, (_, n) => {
  const high = ALPHABET.charCodeAt(n >> 6);
  const low = ALPHABET.charCodeAt(n & 63);
  return littleEndian ? (low << 8) | high : (high << 8) | low;
});
// Base64 is ASCII, which reads back as UTF-8 on the decoder's fastest path.
const TEXT = new TextDecoder();
// The asynchronous encoder hands the event loop back after this much input (a multiple of 3).
const YIELD_EVERY = 3 * 87_382;

/**
 * Base64 of bytes[from, to) as its character codes in one buffer: no string
 * per group, and no `btoa`, whose binary string costs a second copy (and is
 * slow outside the browser).
 */
function encodeRangeAscii(bytes: Uint8Array, from: number, to: number): Uint8Array {
  const groups = Math.floor((to - from) / 3);
  const out = new Uint8Array(Math.ceil((to - from) / 3) * 4);
  const pairs = new Uint16Array(out.buffer, 0, groups * 2);
  let at = from;
  for (let o = 0; o < pairs.length; at += 3) {
    const n = ((bytes[at] ?? 0) << 16) | ((bytes[at + 1] ?? 0) << 8) | (bytes[at + 2] ?? 0);
    pairs[o++] = PAIRS[n >> 12] ?? 0;
    pairs[o++] = PAIRS[n & 4095] ?? 0;
  }
  const left = to - at;
  if (left > 0) {
    const n = ((bytes[at] ?? 0) << 16) | (left === 2 ? (bytes[at + 1] ?? 0) << 8 : 0);
    const symbol = (value: number) => ALPHABET.charCodeAt(value & 63);
    out.set([symbol(n >> 18), symbol(n >> 12), left === 2 ? symbol(n >> 6) : PAD, PAD], groups * 4);
  }
  return out;
}

/** The text of bytes[from, to), read back from its character codes once. */
const encodeRange = (bytes: Uint8Array, from: number, to: number): string =>
  TEXT.decode(encodeRangeAscii(bytes, from, to));

/** Standard base64 with padding. */
export function bytesToBase64(bytes: Uint8Array): string {
  return encodeRange(bytes, 0, bytes.length);
}

/** The same base64 as its ASCII bytes, for text that is written out as bytes anyway. */
export function bytesToBase64Ascii(bytes: Uint8Array): Uint8Array {
  return encodeRangeAscii(bytes, 0, bytes.length);
}

/** The same text as `bytesToBase64`, yielding to the event loop after every 256 KiB of input. */
export async function bytesToBase64Async(bytes: Uint8Array): Promise<string> {
  const parts: string[] = [];
  for (let at = 0; at < bytes.length; at += YIELD_EVERY) {
    if (at > 0) await new Promise<void>((resolve) => setTimeout(resolve, 0));
    parts.push(encodeRange(bytes, at, Math.min(bytes.length, at + YIELD_EVERY)));
  }
  return parts.join("");
}

/** The number of bytes a base64 text decodes to, ignoring anything that is not base64. */
export function base64ByteLength(text: string): number {
  const clean = text.replace(/[^A-Za-z0-9+/=]/g, "");
  if (!clean) return 0;
  const padding = clean.endsWith("==") ? 2 : clean.endsWith("=") ? 1 : 0;
  return Math.floor(clean.length / 4) * 3 - padding;
}

/** Each symbol's six bits by character code; -1 for every other character. */
const SEXTETS = Int8Array.from({ length: 128 }, (_, code) => ALPHABET.indexOf(String.fromCharCode(code)));

/**
 * Canonical base64 (no whitespace, padding only at the end) decoded straight
 * into the bytes; null for any other text. Going through `atob` instead
 * builds a binary string as large as the bytes and reads it back one
 * character at a time: for the megabytes of an attachment that is most of
 * the cost of taking it from the host.
 */
function decodeCanonical(text: string): Uint8Array | null {
  const length = text.length;
  if (length % 4 !== 0) return null;
  const padding = length === 0 ? 0 : text.endsWith("==") ? 2 : text.endsWith("=") ? 1 : 0;
  const bytes = new Uint8Array((length / 4) * 3 - padding);
  const sextet = (at: number) => {
    const code = text.charCodeAt(at);
    return code < 128 ? (SEXTETS[code] ?? -1) : -1;
  };
  const whole = padding > 0 ? length - 4 : length;
  let out = 0;
  for (let at = 0; at < whole; at += 4) {
    // A -1 anywhere leaves the sign bit set.
    const n = (sextet(at) << 18) | (sextet(at + 1) << 12) | (sextet(at + 2) << 6) | sextet(at + 3);
    if (n < 0) return null;
    bytes[out++] = n >> 16;
    bytes[out++] = (n >> 8) & 255;
    bytes[out++] = n & 255;
  }
  if (padding > 0) {
    const n =
      (sextet(whole) << 18) | (sextet(whole + 1) << 12) | (padding === 1 ? sextet(whole + 2) << 6 : 0);
    if (n < 0) return null;
    bytes[out++] = n >> 16;
    if (padding === 1) bytes[out] = (n >> 8) & 255;
  }
  return bytes;
}

/** Decodes standard base64; throws on text that is not base64. */
export function base64ToBytes(text: string): Uint8Array {
  const canonical = decodeCanonical(text);
  if (canonical) return canonical;
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}
