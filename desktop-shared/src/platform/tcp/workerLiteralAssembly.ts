import type { LiteralAssembly } from "@corvanta/core/platform/nativeTcpTransport";
import { writeBinary } from "@corvanta/core/utils/binaryString";
import { type AnsweringWorker, WorkerRequests } from "@corvanta/core/utils/workerRequests";

import { base64Of } from "./binaryBase64";
import type { DecodingAnswer, DecodingRequest } from "./literalDecoding";

/** What the assembler needs of a worker. */
export type DecodingWorker = AnsweringWorker<DecodingRequest>;

/**
 * Literals from this size up are decoded on the worker. Below it, the
 * messages to and from the worker would cost about what the decoding does.
 */
export const WORKER_LITERAL_OCTETS = 256 * 1024;

export interface WorkerLiteralAssembler {
  /** Starts the worker ahead of the first literal, so none waits for it to load. */
  warmUp(): void;
  /** The assembly of a literal of `size` octets; null where it is written in place. */
  assemble(size: number): LiteralAssembly | null;
}

/**
 * Hands large literals to one long-lived worker that decodes the host's
 * base64 into their bytes, chunk by chunk as they arrive: the window's
 * thread, which takes every message of the host, would otherwise spend
 * as long again decoding a large attachment. The bytes come back
 * transferred, not copied. A worker that cannot start or fails leaves
 * later literals to be written in place; those it held fail.
 */
export function createWorkerLiteralAssembler(spawn: () => DecodingWorker): WorkerLiteralAssembler {
  let failure: Error | null = null;
  const requests = new WorkerRequests<DecodingRequest, DecodingAnswer, Uint8Array>(
    spawn,
    (answer) =>
      "error" in answer ? new Error(`IMAP: a literal could not be decoded: ${answer.error}`) : answer.bytes,
    (why, waiting) => {
      failure = new Error(`the literal decoding worker ${why}`);
      for (const literal of waiting) literal.reject(failure);
    },
  );

  return {
    warmUp: () => void requests.started(),
    assemble(size) {
      if (size < WORKER_LITERAL_OCTETS) return null;
      const decoder = requests.started();
      if (!decoder) return null;
      const id = requests.nextId();
      // Sent to the worker the assembly began on: after a failure, nowhere.
      const send = (request: DecodingRequest, transfer: ArrayBuffer[] = []) => {
        if (requests.started() === decoder) decoder.postMessage(request, transfer);
      };
      const sendBinary = (text: string, from: number, to: number) => {
        const bytes = new Uint8Array(to - from);
        writeBinary(bytes, 0, text, from, to);
        send({ id, kind: "bytes", bytes }, [bytes.buffer]);
      };
      send({ id, kind: "begin", size });
      return {
        appendChunk(chunk) {
          const base64 = base64Of(chunk);
          if (base64 !== null) send({ id, kind: "base64", base64 });
          else sendBinary(chunk.text(), 0, chunk.length);
        },
        appendBinary: sendBinary,
        finish() {
          if (requests.started() !== decoder)
            return Promise.reject(failure ?? new Error("the literal decoding worker ended"));
          const bytes = requests.answerTo(id, undefined);
          send({ id, kind: "end" });
          return bytes;
        },
        abandon: () => send({ id, kind: "drop" }),
      };
    },
  };
}
