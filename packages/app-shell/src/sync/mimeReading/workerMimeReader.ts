import {
  type MimeBinaryReader,
  type MimeBodies,
  parseMimeBinaryHere,
  registerMimeBinaryReader,
} from "@corvanta/core/mail/mimeBody";
import { type AnsweringWorker, WorkerRequests } from "@corvanta/core/utils/workerRequests";

export interface MimeReadRequest {
  id: number;
  binary: string;
}

export type MimeReadAnswer = { id: number; bodies: MimeBodies } | { id: number; error: string };

/** What the reader needs of a worker. */
export type MimeWorker = AnsweringWorker<MimeReadRequest>;

/**
 * Reads messages on one worker, started with the first message. A worker
 * that cannot start or dies leaves its reads, and all later ones, to this
 * thread: slower for the window, but no body is lost.
 */
export function createWorkerMimeReader(spawn: () => MimeWorker): MimeBinaryReader {
  const requests = new WorkerRequests<MimeReadRequest, MimeReadAnswer, MimeBodies, string>(
    spawn,
    (answer) => ("error" in answer ? new Error(answer.error) : answer.bodies),
    (why, waiting) => {
      console.warn(`[mimeReader] the reading worker ${why}; reading messages on the window's thread`);
      for (const read of waiting) parseMimeBinaryHere(read.kept).then(read.resolve, read.reject);
    },
  );
  return (binary) => {
    const worker = requests.started();
    if (!worker) return parseMimeBinaryHere(binary);
    const id = requests.nextId();
    const bodies = requests.answerTo(id, binary);
    worker.postMessage({ id, binary }, []);
    return bodies;
  };
}

/** The page's reading worker, bundled with the page's assets. */
const spawnMimeWorker = (): MimeWorker =>
  new Worker(new URL("./mimeReadingWorker.ts", import.meta.url), { type: "module", name: "mime-reader" });

/** Fetched messages are read on a worker where the page can start one. */
export function registerMimeReading(): void {
  if (typeof Worker === "function") registerMimeBinaryReader(createWorkerMimeReader(spawnMimeWorker));
}
