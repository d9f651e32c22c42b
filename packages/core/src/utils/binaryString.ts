/** The bytes of a binary string (one character per byte, as read from a socket): each character's low 8 bits. */
export function binaryToBytes(binary: string): Uint8Array {
  const bytes = new Uint8Array(binary.length);
  writeBinary(bytes, 0, binary);
  return bytes;
}

/** Writes the bytes of `binary`'s characters [from, to) into `target` at `offset`. */
export function writeBinary(
  target: Uint8Array,
  offset: number,
  binary: string,
  from = 0,
  to = binary.length,
): void {
  const shift = offset - from;
  for (let i = from; i < to; i++) target[i + shift] = binary.charCodeAt(i) & 0xff;
}

/** Characters per `String.fromCharCode` call: well under the engine's limit on arguments. */
const CODES_PER_CALL = 8192;

/** A binary string of `bytes`, one character per byte. */
export function bytesToBinary(bytes: Uint8Array): string {
  const parts: string[] = [];
  for (let at = 0; at < bytes.length; at += CODES_PER_CALL) {
    parts.push(String.fromCharCode(...bytes.subarray(at, at + CODES_PER_CALL)));
  }
  return parts.join("");
}
