const encoder = new TextEncoder();
// Not fatal: a bad sequence becomes U+FFFD instead of an exception.
const decoder = new TextDecoder("utf-8", { fatal: false });

export function utf8Encode(text: string): Uint8Array {
  return encoder.encode(text);
}

/** Never throws: invalid sequences decode to U+FFFD. */
export function utf8Decode(bytes: Uint8Array): string {
  return decoder.decode(bytes);
}
