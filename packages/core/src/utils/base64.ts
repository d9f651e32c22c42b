const ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// The asynchronous encoder hands the event loop back after this much input (a multiple of 3).
const YIELD_EVERY = 3 * 87_382;

/** Base64 of bytes[from, to): three bytes at a time, no intermediate binary string. */
function encodeRange(bytes: Uint8Array, from: number, to: number): string {
  const digit = (n: number) => ALPHABET.charAt(n & 63);
  const parts: string[] = [];
  let at = from;
  for (; at + 2 < to; at += 3) {
    const n = ((bytes[at] ?? 0) << 16) | ((bytes[at + 1] ?? 0) << 8) | (bytes[at + 2] ?? 0);
    parts.push(digit(n >> 18) + digit(n >> 12) + digit(n >> 6) + digit(n));
  }
  const left = to - at;
  if (left > 0) {
    const n = ((bytes[at] ?? 0) << 16) | (left === 2 ? (bytes[at + 1] ?? 0) << 8 : 0);
    parts.push(digit(n >> 18) + digit(n >> 12) + (left === 2 ? digit(n >> 6) : "=") + "=");
  }
  return parts.join("");
}

/** Standard base64 with padding. */
export function bytesToBase64(bytes: Uint8Array): string {
  return encodeRange(bytes, 0, bytes.length);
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

/** Decodes standard base64; throws on text that is not base64. */
export function base64ToBytes(text: string): Uint8Array {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}
