import { bytesToBinary } from "../utils/binaryString";
import { utf8Encode } from "../utils/utf8";

/** The binary string (one character per byte) of the UTF-8 encoding of `text`. */
export function toUtf8BinaryString(text: string): string {
  return bytesToBinary(utf8Encode(text));
}
