import { nextTask } from "./nextTask";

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
    if (at > 0) await nextTask();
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

// The decoder's table: each symbol's six bits by character code, SKIPPED for
// the white space that base64 ignores, INVALID for every other character.
const SKIPPED = -2;
const INVALID = -1;
const SEXTETS = Int8Array.from({ length: 128 }, (_, code) =>
  [0x09, 0x0a, 0x0c, 0x0d, 0x20].includes(code) ? SKIPPED : ALPHABET.indexOf(String.fromCharCode(code)),
);
/** Two symbols' twelve bits by their two character codes; NOT_A_PAIR where either is no symbol. */
const NOT_A_PAIR = 0xffff;
const PAIR_BITS = Uint16Array.from({ length: 65536 }, (_, codes) => {
  const high = SEXTETS[codes >> 8] ?? INVALID;
  const low = SEXTETS[codes & 255] ?? INVALID;
  return high >= 0 && low >= 0 ? (high << 6) | low : NOT_A_PAIR;
});
const EQUALS = 0x3d;
const ASCII = new TextEncoder();
/** The character codes of texts up to this long are read into one kept buffer; longer ones into their own. */
const KEPT_CODES = 1 << 16;
const keptCodes = new Uint8Array(KEPT_CODES);

/** The character codes of `text`, one byte each; null when one is not ASCII (never base64). */
function asciiCodes(text: string): Uint8Array | null {
  const codes = text.length <= KEPT_CODES ? keptCodes : new Uint8Array(text.length);
  // A character above U+007F is written as two or more bytes, or does not fit.
  const { read, written } = ASCII.encodeInto(text, codes);
  return read === text.length && written === text.length ? codes : null;
}

/**
 * Base64 decoded as `atob` reads it (white space ignored, padding optional,
 * "=" only as one or two closing symbols of a whole quantum), but straight
 * into the bytes; null where `atob` would refuse the text. Going through
 * `atob` builds a binary string as large as the bytes, and a mail part's line
 * breaks another copy of the text: for the megabytes of an attachment those
 * copies are most of the cost of reading it.
 */
export function decodeBase64(text: string): Uint8Array | null {
  return decodedWhole(text.length, (bytes) => decodeBase64Into(text, bytes, 0));
}

/** The bytes a decoding of `symbols` characters wrote, in a buffer of their own size; null when it failed. */
function decodedWhole(symbols: number, decode: (bytes: Uint8Array) => number | null): Uint8Array | null {
  const bytes = new Uint8Array(Math.ceil((symbols * 3) / 4));
  const out = decode(bytes);
  if (out === null) return null;
  return out === bytes.length ? bytes : bytes.slice(0, out);
}

/**
 * As `decodeBase64`, into `target` from `offset` on: where the decoding ends,
 * or null where `atob` would refuse the text (some bytes may have been
 * written then). Bytes past the target's end are not written, and the answer
 * still counts them, so a caller that expects a length sees the overflow.
 * The text is read as bytes first (the engine's own encoder, at memory
 * speed): a typed array is read far faster than a string's characters.
 */
export function decodeBase64Into(text: string, target: Uint8Array, offset: number): number | null {
  const codes = asciiCodes(text);
  return codes ? decodeAsciiInto(codes, text.length, target, offset) : null;
}

/** As `decodeBase64`, from base64 that is already bytes (a part's text as it came from the server). */
export function decodeBase64Ascii(ascii: Uint8Array): Uint8Array | null {
  return decodedWhole(ascii.length, (bytes) => decodeAsciiInto(ascii, ascii.length, bytes, 0));
}

/** The decoder itself, over the first `length` character codes in `codes`. */
function decodeAsciiInto(
  codes: Uint8Array,
  length: number,
  target: Uint8Array,
  offset: number,
): number | null {
  let out = offset;
  let quantum = 0;
  let symbols = 0;
  let padding = 0;
  for (let at = 0; at < length;) {
    if (symbols === 0 && padding === 0) {
      // Four symbols at once, the common case, until a pair that is not two symbols.
      for (; at + 4 <= length; at += 4) {
        const high = PAIR_BITS[((codes[at] ?? 0) << 8) | (codes[at + 1] ?? 0)] ?? NOT_A_PAIR;
        const low = PAIR_BITS[((codes[at + 2] ?? 0) << 8) | (codes[at + 3] ?? 0)] ?? NOT_A_PAIR;
        // Twelve bits at most each: anything above is a pair that is not two symbols.
        if ((high | low) > 0xfff) break;
        const whole = (high << 12) | low;
        target[out++] = whole >> 16;
        target[out++] = (whole >> 8) & 255;
        target[out++] = whole & 255;
      }
      if (at >= length) break;
    }
    const code = codes[at] ?? 0;
    const sextet = SEXTETS[code] ?? INVALID;
    if (sextet >= 0) {
      if (padding > 0) return null;
      quantum = (quantum << 6) | sextet;
      if (++symbols === 4) {
        target[out++] = quantum >> 16;
        target[out++] = (quantum >> 8) & 255;
        target[out++] = quantum & 255;
        quantum = 0;
        symbols = 0;
      }
    } else if (code === EQUALS) {
      if (++padding > 2) return null;
    } else if (sextet !== SKIPPED) {
      return null;
    }
    at++;
  }
  if (symbols === 1 || (padding > 0 && symbols + padding !== 4)) return null;
  if (symbols === 2) {
    target[out++] = quantum >> 4;
  } else if (symbols === 3) {
    target[out++] = quantum >> 10;
    target[out++] = (quantum >> 2) & 255;
  }
  return out;
}

/** Decodes standard base64; throws on text that is not base64. */
export function base64ToBytes(text: string): Uint8Array {
  const bytes = decodeBase64(text);
  if (!bytes) throw new Error("base64ToBytes: the text is not base64");
  return bytes;
}
