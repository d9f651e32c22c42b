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
