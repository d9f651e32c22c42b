import type { LiteralAssembly } from "../../platform/nativeTcpTransport";
import { writeBinary } from "../../utils/binaryString";

/** A literal's octets written straight into one buffer of its size, on the reader's own thread. */
export function assembleInPlace(size: number): LiteralAssembly {
  const bytes = new Uint8Array(size);
  let at = 0;
  return {
    appendChunk(chunk) {
      // Bytes it could not decode are written again from its text.
      if (!chunk.decodeInto(bytes, at)) writeBinary(bytes, at, chunk.text(), 0, chunk.length);
      at += chunk.length;
    },
    appendBinary(text, from, to) {
      writeBinary(bytes, at, text, from, to);
      at += to - from;
    },
    finish: () => Promise.resolve(bytes),
    abandon: () => undefined,
  };
}
