/** What a window needs of a worker it asks things of. */
export interface AnsweringWorker<Request> {
  postMessage(message: Request, transfer: ArrayBuffer[]): void;
  addEventListener(type: "message", listener: (event: { data: unknown }) => void): void;
  addEventListener(type: "error", listener: (event: { message?: string }) => void): void;
  terminate(): void;
}

/** A request still waiting for its answer, with what its asker kept for it. */
export interface WaitingRequest<Value, Kept> {
  kept: Kept;
  resolve(value: Value): void;
  reject(error: Error): void;
}

/**
 * One worker, started at its first use, whose answers name the request they
 * answer by `id`. A worker that cannot start, or fails, is ended for good:
 * `onFailure` hears why ("could not start (…)", "failed: …") and gets every
 * request still waiting, to answer another way or to fail.
 */
export class WorkerRequests<Request, Answer extends { id: number }, Value, Kept = undefined> {
  private worker: AnsweringWorker<Request> | null = null;
  private hasFailed = false;
  private lastId = 0;
  private readonly waiting = new Map<number, WaitingRequest<Value, Kept>>();

  constructor(
    private readonly spawn: () => AnsweringWorker<Request>,
    /** The value an answer carries, or the error it reports. */
    private readonly read: (answer: Answer) => Value | Error,
    private readonly onFailure: (why: string, waiting: WaitingRequest<Value, Kept>[]) => void,
  ) {}

  /** The worker, started if need be; null once it failed. */
  started(): AnsweringWorker<Request> | null {
    if (this.worker || this.hasFailed) return this.worker;
    let worker: AnsweringWorker<Request>;
    try {
      worker = this.spawn();
    } catch (error) {
      this.fail(`could not start (${error instanceof Error ? error.message : String(error)})`);
      return null;
    }
    this.worker = worker;
    worker.addEventListener("message", ({ data }) => {
      const answer = data as Answer;
      const request = this.waiting.get(answer.id);
      if (!request) return;
      this.waiting.delete(answer.id);
      const value = this.read(answer);
      if (value instanceof Error) request.reject(value);
      else request.resolve(value);
    });
    worker.addEventListener("error", (event) =>
      this.fail(`failed${event.message ? `: ${event.message}` : ""}`),
    );
    return worker;
  }

  /** A new request's id. */
  nextId(): number {
    return ++this.lastId;
  }

  /** The answer to request `id`, which keeps `kept` for `onFailure`. */
  answerTo(id: number, kept: Kept): Promise<Value> {
    return new Promise((resolve, reject) => this.waiting.set(id, { kept, resolve, reject }));
  }

  private fail(why: string): void {
    this.hasFailed = true;
    this.worker?.terminate();
    this.worker = null;
    const waiting = [...this.waiting.values()];
    this.waiting.clear();
    this.onFailure(why, waiting);
  }
}
