import { utf8Encode } from "../utils/utf8";

/** Bytes are turned into characters this many at a time, below the engine's argument limit. */
const SLICE = 0x8000;

/** The binary string (one character per byte) of the UTF-8 encoding of `text`. */
export function toUtf8BinaryString(text: string): string {
  const bytes = utf8Encode(text);
  let binary = "";
  for (let start = 0; start < bytes.length; start += SLICE) {
    binary += String.fromCharCode(...bytes.subarray(start, start + SLICE));
  }
  return binary;
}
