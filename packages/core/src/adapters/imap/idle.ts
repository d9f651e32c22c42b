import { parseFetchFields, type FetchFields, type ImapResponse } from "./parser";

/** How long the server may take to end IDLE after DONE before the connection counts as dropped. */
export const IDLE_DONE_TIMEOUT_MS = 10_000;

export type ImapIdleEvent =
  | { kind: "exists"; count: number }
  | { kind: "expunge"; seq: number }
  | { kind: "fetch"; seq: number; fields: FetchFields };

export interface ImapIdleHandle {
  /** Returns the unsubscribe function. */
  onEvent(callback: (event: ImapIdleEvent) => void): () => void;
  /** Sends DONE and waits for the server to end IDLE. */
  stop(): Promise<void>;
  isIdling(): boolean;
}

/** What an IDLE session needs of its connection. */
export interface IdleConnection {
  write(data: string): Promise<void>;
  /** Gives the connection back to ordinary commands. */
  release(): void;
  /** The server stopped answering: the connection is dead. */
  drop(reason: string, error: Error): void;
}

interface Waiter {
  resolve(): void;
  reject(error: Error): void;
}

/** One IDLE command from its start to the server's tagged reply. */
export class IdleSession implements ImapIdleHandle {
  private idling = false;
  private aborted = false;
  private released = false;
  private subscribers: Array<(event: ImapIdleEvent) => void> = [];
  private starting: Waiter | null = null;
  private stopping: Waiter | null = null;
  private doneTimer: ReturnType<typeof setTimeout> | undefined;

  constructor(
    readonly tag: string,
    private readonly connection: IdleConnection,
  ) {}

  /** Resolves once the server accepted IDLE. */
  start(): Promise<void> {
    return new Promise((resolve, reject) => {
      this.starting = { resolve, reject };
      this.connection.write(`${this.tag} IDLE\r\n`).catch((error: unknown) => this.abort(asError(error)));
    });
  }

  onEvent(callback: (event: ImapIdleEvent) => void): () => void {
    this.subscribers.push(callback);
    return () => {
      this.subscribers = this.subscribers.filter((subscriber) => subscriber !== callback);
    };
  }

  isIdling(): boolean {
    return this.idling;
  }

  stop(): Promise<void> {
    if (this.aborted) return Promise.reject(new Error("IMAP IDLE: already aborted"));
    if (!this.idling) return Promise.reject(new Error("IMAP IDLE: not idling"));
    this.idling = false;
    return new Promise((resolve, reject) => {
      this.stopping = { resolve, reject };
      this.doneTimer = setTimeout(() => {
        const error = new Error(`IMAP IDLE: no reply to DONE within ${IDLE_DONE_TIMEOUT_MS}ms`);
        this.abort(error);
        this.connection.drop("idle done timeout", error);
      }, IDLE_DONE_TIMEOUT_MS);
      this.connection.write("DONE\r\n").catch((error: unknown) => this.abort(asError(error)));
    });
  }

  /** Takes the responses that belong to this IDLE; false leaves one to the ordinary handler. */
  consume(response: ImapResponse): boolean {
    if (response.tag === "+" && this.starting) {
      const text = response.rest.trim().toLowerCase();
      if (text === "" || text.startsWith("idling")) {
        this.idling = true;
        this.settleStart(null);
      } else {
        this.finish(new Error(`IMAP IDLE: unexpected continuation: ${response.rest}`));
      }
      return true;
    }
    if (response.tag === this.tag) {
      this.onTaggedReply(response);
      return true;
    }
    if (response.tag === "*" && this.idling && /^\d+$/.test(response.command)) {
      const event = eventOf(Number(response.command), response.rest);
      if (event) this.publish(event);
      return event !== null;
    }
    return false;
  }

  /** The connection failed: everything waiting fails with `error`. */
  abort(error: Error): void {
    this.aborted = true;
    this.finish(error);
  }

  private onTaggedReply(reply: ImapResponse): void {
    const outcome = `${reply.command} ${reply.rest}`;
    if (this.starting) this.finish(new Error(`IMAP IDLE failed to start: ${outcome}`));
    else if (reply.command === "OK") this.finish(null);
    else this.finish(new Error(`IMAP IDLE failed: ${outcome}`));
  }

  private publish(event: ImapIdleEvent): void {
    for (const subscriber of [...this.subscribers]) {
      try {
        subscriber(event);
      } catch {
        // One subscriber's fault must not keep the others from the event.
      }
    }
  }

  private settleStart(error: Error | null): void {
    const waiter = this.starting;
    this.starting = null;
    settle(waiter, error);
  }

  /** Ends the session: settles the waiting call and gives the connection back. */
  private finish(error: Error | null): void {
    clearTimeout(this.doneTimer);
    this.idling = false;
    this.settleStart(error ?? new Error("IMAP IDLE ended"));
    const waiter = this.stopping;
    this.stopping = null;
    settle(waiter, error);
    if (error) this.subscribers = [];
    if (!this.released) {
      this.released = true;
      this.connection.release();
    }
  }
}

function settle(waiter: Waiter | null, error: Error | null): void {
  if (!waiter) return;
  if (error) waiter.reject(error);
  else waiter.resolve();
}

function eventOf(seq: number, rest: string): ImapIdleEvent | null {
  const word = rest.split(" ", 1)[0]?.toUpperCase();
  if (word === "EXISTS") return { kind: "exists", count: seq };
  if (word === "EXPUNGE") return { kind: "expunge", seq };
  if (word === "FETCH") return { kind: "fetch", seq, fields: parseFetchFields(`${seq} ${rest}`) };
  return null;
}

function asError(error: unknown): Error {
  return error instanceof Error ? error : new Error(String(error));
}
