import { decodeWords } from "postal-mime";

const strictUtf8 = new TextDecoder("utf-8", { fatal: true });
const EIGHT_BIT = /[\u0080-\u00ff]/;
const WIDER_THAN_A_BYTE = /[\u0100-\uffff]/;

/**
 * A header value that arrived as a binary string (one character per byte),
 * with raw UTF-8 (RFC 6532) read as UTF-8. Text that already holds wider
 * characters, or bytes that are not UTF-8, stays as it came.
 */
export function decodeRawUtf8(value: string): string {
  if (!EIGHT_BIT.test(value) || WIDER_THAN_A_BYTE.test(value)) return value;
  const bytes = new Uint8Array(value.length);
  for (let i = 0; i < value.length; i++) bytes[i] = value.charCodeAt(i);
  try {
    return strictUtf8.decode(bytes);
  } catch {
    return value;
  }
}

/** RFC 2047 encoded words decoded; text the decoder cannot take stays as it came. */
export function decodeEncodedWords(value: string): string {
  try {
    return decodeWords(value);
  } catch {
    return value;
  }
}

/** A received header value as readable text: raw UTF-8 first, then encoded words. */
export function decodeHeaderText(value: string): string {
  return decodeEncodedWords(decodeRawUtf8(value));
}
