import {
  type MimeBinaryReader,
  type MimeBodies,
  parseMimeBinaryHere,
  registerMimeBinaryReader,
} from "@corvanta/core/mail/mimeBody";

export interface MimeReadRequest {
  id: number;
  binary: string;
}

export type MimeReadAnswer = { id: number; bodies: MimeBodies } | { id: number; error: string };

/** What the reader needs of a worker. */
export interface MimeWorker {
  postMessage(request: MimeReadRequest): void;
  addEventListener(type: "message", listener: (event: { data: unknown }) => void): void;
  addEventListener(type: "error", listener: (event: { message?: string }) => void): void;
  terminate(): void;
}

interface PendingRead {
  binary: string;
  resolve: (bodies: MimeBodies) => void;
  reject: (error: Error) => void;
}

/**
 * Reads messages on one worker, started with the first message. A worker
 * that cannot start or dies leaves its reads, and all later ones, to this
 * thread: slower for the window, but no body is lost.
 */
export function createWorkerMimeReader(spawn: () => MimeWorker): MimeBinaryReader {
  let worker: MimeWorker | null = null;
  let failed = false;
  let nextId = 0;
  const pending = new Map<number, PendingRead>();

  const readHereInstead = (why: string) => {
    console.warn(`[mimeReader] the reading worker ${why}; reading messages on the window's thread`);
    failed = true;
    worker?.terminate();
    worker = null;
    const reads = [...pending.values()];
    pending.clear();
    for (const read of reads) parseMimeBinaryHere(read.binary).then(read.resolve, read.reject);
  };

  const started = (): MimeWorker | null => {
    if (worker || failed) return worker;
    try {
      worker = spawn();
    } catch (error) {
      readHereInstead(`could not start (${error instanceof Error ? error.message : String(error)})`);
      return null;
    }
    worker.addEventListener("message", ({ data }) => {
      const answer = data as MimeReadAnswer;
      const read = pending.get(answer.id);
      if (!read) return;
      pending.delete(answer.id);
      if ("error" in answer) read.reject(new Error(answer.error));
      else read.resolve(answer.bodies);
    });
    worker.addEventListener("error", (event) =>
      readHereInstead(`failed${event.message ? `: ${event.message}` : ""}`),
    );
    return worker;
  };

  return (binary) => {
    const target = started();
    if (!target) return parseMimeBinaryHere(binary);
    return new Promise((resolve, reject) => {
      const id = ++nextId;
      pending.set(id, { binary, resolve, reject });
      target.postMessage({ id, binary });
    });
  };
}

/** The page's reading worker, bundled with the page's assets. */
const spawnMimeWorker = (): MimeWorker =>
  new Worker(new URL("./mimeReadingWorker.ts", import.meta.url), { type: "module", name: "mime-reader" });

/** Fetched messages are read on a worker where the page can start one. */
export function registerMimeReading(): void {
  if (typeof Worker === "function") registerMimeBinaryReader(createWorkerMimeReader(spawnMimeWorker));
}
