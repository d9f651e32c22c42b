import type { SealAnswer } from "@corvanta/core/features/secureSend/sealRequests";
import type { SecureAttachment, SecureSealer } from "@corvanta/core/features/secureSend/secureSendCrypto";
import { nextTask } from "@corvanta/core/utils/nextTask";

/** What the sealer needs of a worker. */
export interface SealWorker {
  postMessage(message: unknown, transfer: Transferable[]): void;
  addEventListener(type: "message", listener: (event: { data: unknown }) => void): void;
  addEventListener(type: "error", listener: (event: { message?: string }) => void): void;
  terminate(): void;
}

/**
 * Seals each message on a worker of its own, ended once it answered: the
 * window keeps painting while a large message is sealed. A worker that fails
 * to start or dies rejects the sealing; nothing is sealed in its place.
 */
export function createWorkerSecureSealer(spawn: () => SealWorker): SecureSealer {
  let nextId = 0;
  return (input) =>
    new Promise((resolve, reject) => {
      const id = ++nextId;
      let worker: SealWorker;
      try {
        worker = spawn();
      } catch (error) {
        reject(error instanceof Error ? error : new Error(String(error)));
        return;
      }
      worker.addEventListener("message", (event) => {
        const answer = event.data as SealAnswer;
        if (answer?.id !== id) return;
        worker.terminate();
        if ("error" in answer) reject(new Error(answer.error));
        else resolve({ upload: answer.uploadJson, fragmentSecretB64: answer.fragmentSecretB64 });
      });
      worker.addEventListener("error", (event) => {
        worker.terminate();
        reject(
          new Error(`secure send: the sealing worker failed${event.message ? `: ${event.message}` : ""}`),
        );
      });
      // The attachments go over as transferred copies: cloning them costs the
      // window's thread far more than copying, and the caller keeps its own.
      // The worker starts meanwhile.
      void copyAttachments(input.attachments).then((attachments) =>
        worker.postMessage(
          { id, input: { ...input, attachments } },
          attachments.map((attachment) => attachment.bytes.buffer),
        ),
      );
    });
}

// The window's thread copies this much per task: megabytes at once held it
// for tens of milliseconds, and over a hundred on a busy machine.
const COPY_SLICE_BYTES = 1 << 20;

async function copyAttachments(attachments: readonly SecureAttachment[]): Promise<SecureAttachment[]> {
  const copies: SecureAttachment[] = [];
  for (const attachment of attachments) {
    const bytes = new Uint8Array(attachment.bytes.length);
    for (let at = 0; at < bytes.length; at += COPY_SLICE_BYTES) {
      if (at > 0) await nextTask();
      bytes.set(attachment.bytes.subarray(at, at + COPY_SLICE_BYTES), at);
    }
    copies.push({ ...attachment, bytes });
  }
  return copies;
}
