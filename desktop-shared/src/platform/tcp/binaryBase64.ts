import { decodeBase64Into } from "@corvanta/core/utils/base64";
import type { ReceivedChunk } from "@corvanta/core/platform/nativeTcpTransport";

/** Standard base64 (with padding) of a binary string; a character above U+00FF is refused. */
export function binaryToBase64(data: string): string {
  for (let i = 0; i < data.length; i++) {
    const code = data.charCodeAt(i);
    if (code > 0xff) {
      const name = `U+${code.toString(16).toUpperCase().padStart(4, "0")}`;
      throw new Error(
        `tcp write: character ${name} at offset ${i} is not a byte (encode text as UTF-8 first)`,
      );
    }
  }
  return btoa(data);
}

/** The binary string of standard base64 text. */
export function base64ToBinary(text: string): string {
  return atob(text);
}

/** The number of bytes of standard base64 with its padding, as the host writes it. */
function paddedBase64Length(text: string): number {
  const padding = text.endsWith("==") ? 2 : text.endsWith("=") ? 1 : 0;
  return Math.floor(text.length / 4) * 3 - padding;
}

/** Received base64, decoded only the way its reader asks for. */
class ReceivedBase64 implements ReceivedChunk {
  readonly length: number;

  constructor(readonly base64: string) {
    this.length = paddedBase64Length(base64);
  }

  text(): string {
    return base64ToBinary(this.base64);
  }

  decodeInto(target: Uint8Array, offset: number): boolean {
    return decodeBase64Into(this.base64, target, offset) === offset + this.length;
  }
}

export function receivedBase64Chunk(text: string): ReceivedChunk {
  return new ReceivedBase64(text);
}

/** The base64 the host sent a chunk as; null for a chunk that did not come from the host. */
export function base64Of(chunk: ReceivedChunk): string | null {
  return chunk instanceof ReceivedBase64 ? chunk.base64 : null;
}
