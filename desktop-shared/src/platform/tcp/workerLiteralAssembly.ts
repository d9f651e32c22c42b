import type { LiteralAssembly } from "@corvanta/core/platform/nativeTcpTransport";
import { writeBinary } from "@corvanta/core/utils/binaryString";

import { base64Of } from "./binaryBase64";
import type { DecodingAnswer, DecodingRequest } from "./literalDecoding";

/** What the assembler needs of a worker. */
export interface DecodingWorker {
  postMessage(message: DecodingRequest, transfer: Transferable[]): void;
  addEventListener(type: "message", listener: (event: { data: unknown }) => void): void;
  addEventListener(type: "error", listener: (event: { message?: string }) => void): void;
  terminate(): void;
}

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
  let worker: DecodingWorker | null = null;
  let failed: Error | null = null;
  let nextId = 0;
  const answers = new Map<number, { resolve(bytes: Uint8Array): void; reject(error: Error): void }>();

  const fail = (error: Error) => {
    failed = error;
    worker?.terminate();
    worker = null;
    for (const answer of answers.values()) answer.reject(error);
    answers.clear();
  };

  const started = (): DecodingWorker | null => {
    if (worker || failed) return worker;
    try {
      worker = spawn();
    } catch (error) {
      fail(new Error(`the literal decoding worker did not start: ${String(error)}`));
      return null;
    }
    worker.addEventListener("message", ({ data }) => {
      const answer = data as DecodingAnswer;
      const waiting = answers.get(answer.id);
      if (!waiting) return;
      answers.delete(answer.id);
      if ("error" in answer)
        waiting.reject(new Error(`IMAP: a literal could not be decoded: ${answer.error}`));
      else waiting.resolve(answer.bytes);
    });
    worker.addEventListener("error", (event) =>
      fail(new Error(`the literal decoding worker failed${event.message ? `: ${event.message}` : ""}`)),
    );
    return worker;
  };

  return {
    warmUp: () => void started(),
    assemble(size) {
      if (size < WORKER_LITERAL_OCTETS) return null;
      const decoder = started();
      if (!decoder) return null;
      const id = ++nextId;
      // Sent to the worker the assembly began on: after a failure, nowhere.
      const send = (request: DecodingRequest, transfer: Transferable[] = []) => {
        if (worker === decoder) decoder.postMessage(request, transfer);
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
          if (base64 !== null) send({ id, kind: "base64", base64, length: chunk.length });
          else sendBinary(chunk.text(), 0, chunk.length);
        },
        appendBinary: sendBinary,
        finish() {
          if (worker !== decoder)
            return Promise.reject(failed ?? new Error("the literal decoding worker ended"));
          return new Promise<Uint8Array>((resolve, reject) => {
            answers.set(id, { resolve, reject });
            send({ id, kind: "end" });
          });
        },
        abandon: () => send({ id, kind: "drop" }),
      };
    },
  };
}
