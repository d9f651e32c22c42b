import { writeBinary } from "@corvanta/core/utils/binaryString";

import { receivedBase64Chunk } from "./binaryBase64";

/** What the window asks of the decoding thread, by literal. */
export type DecodingRequest =
  | { id: number; kind: "begin"; size: number }
  | { id: number; kind: "base64"; base64: string }
  | { id: number; kind: "bytes"; bytes: Uint8Array }
  | { id: number; kind: "end" }
  | { id: number; kind: "drop" };

/** Its answer to "end": the literal's octets, or why they could not be had. */
export type DecodingAnswer = { id: number; bytes: Uint8Array } | { id: number; error: string };

/**
 * One literal's octets, written in the order they are given into one buffer
 * of the size the server announced. The first fault is kept and every later
 * piece ignored: the literal is then lost, not patched.
 */
export class LiteralDecoder {
  private readonly bytes: Uint8Array;
  private at = 0;
  private fault: string | null = null;

  constructor(size: number) {
    this.bytes = new Uint8Array(size);
  }

  /** Octets as the host's base64 of them, read as the window's own reader would read them. */
  takeBase64(base64: string): void {
    const chunk = receivedBase64Chunk(base64);
    if (!this.fits(chunk.length)) return;
    if (!chunk.decodeInto(this.bytes, this.at)) {
      try {
        writeBinary(this.bytes, this.at, chunk.text(), 0, chunk.length);
      } catch {
        this.fault = "the host sent data that is not base64";
        return;
      }
    }
    this.at += chunk.length;
  }

  takeBytes(bytes: Uint8Array): void {
    if (!this.fits(bytes.length)) return;
    this.bytes.set(bytes, this.at);
    this.at += bytes.length;
  }

  /** The octets once all came, else the fault. */
  result(): { bytes: Uint8Array } | { error: string } {
    if (this.fault) return { error: this.fault };
    if (this.at !== this.bytes.length) return { error: `${this.at} of ${this.bytes.length} octets came` };
    return { bytes: this.bytes };
  }

  private fits(length: number): boolean {
    if (this.fault) return false;
    if (this.at + length <= this.bytes.length) return true;
    this.fault = `more than the ${this.bytes.length} octets announced came`;
    return false;
  }
}

/** The decoding thread's side of its messages. */
export interface DecodingPort {
  postMessage(message: DecodingAnswer, transfer: Transferable[]): void;
  addEventListener(type: "message", listener: (event: { data: DecodingRequest }) => void): void;
}

/** Serves the window's literals on `port`, each until its "end" or "drop". */
export function serveLiteralDecoding(port: DecodingPort): void {
  const literals = new Map<number, LiteralDecoder>();
  port.addEventListener("message", ({ data: request }) => {
    if (request.kind === "begin") {
      literals.set(request.id, new LiteralDecoder(request.size));
      return;
    }
    const literal = literals.get(request.id);
    if (!literal) return;
    switch (request.kind) {
      case "base64":
        literal.takeBase64(request.base64);
        break;
      case "bytes":
        literal.takeBytes(request.bytes);
        break;
      case "end": {
        literals.delete(request.id);
        const result = literal.result();
        if ("bytes" in result)
          port.postMessage({ id: request.id, bytes: result.bytes }, [result.bytes.buffer]);
        else port.postMessage({ id: request.id, error: result.error }, []);
        break;
      }
      case "drop":
        literals.delete(request.id);
        break;
    }
  });
}
