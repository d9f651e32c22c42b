import type { ImapClient } from "./client";
import type { ImapMessageRef } from "./messageIds";
import type { ImapFullMessage, ImapSession } from "./session";

/** The most messages one command asks for: the answers arrive together, so this bounds what is held at once. */
export const MAX_MESSAGES_PER_FETCH = 25;

interface Waiter<T> {
  ref: ImapMessageRef;
  resolve(message: T): void;
  reject(error: unknown): void;
}

const ABSENT: ImapFullMessage = Object.freeze({ header: undefined, source: "", bodystructure: "" });

/**
 * Full messages asked for while the connection is busy are fetched together:
 * one UID FETCH for all those waiting in the same mailbox, each caller still
 * getting its own message. When that command fails, each message is asked
 * for alone the careful way, so one the server refuses fails only its own
 * caller.
 *
 * What was fetched together is read (`finish`) together after the connection
 * is free, and its callers are answered at once: callers that then ask for
 * their next messages at once share the next command too, instead of
 * drifting apart into commands of one message each.
 */
export class FullMessageBatcher<T> {
  private waiting: Waiter<T>[] = [];
  private unitQueued = false;

  constructor(
    private readonly connect: () => Promise<ImapClient>,
    private readonly fetchAlone: (session: ImapSession, ref: ImapMessageRef) => Promise<ImapFullMessage>,
    private readonly finish: (message: ImapFullMessage, ref: ImapMessageRef) => Promise<T>,
  ) {}

  fetch(ref: ImapMessageRef): Promise<T> {
    return new Promise((resolve, reject) => {
      this.waiting.push({ ref, resolve, reject });
      if (!this.unitQueued) this.queueUnit();
    });
  }

  /** One unit on the connection: it starts after the running ones, by when more callers may wait. */
  private queueUnit(): void {
    this.unitQueued = true;
    this.connect().then(
      (client) => void client.exclusive((session) => this.runBatch(session)).catch(() => undefined),
      (error: unknown) => {
        this.unitQueued = false;
        for (const waiter of this.waiting.splice(0)) waiter.reject(error);
      },
    );
  }

  private takeBatch(): Waiter<T>[] {
    const mailbox = this.waiting[0]?.ref.mailbox;
    const batch: Waiter<T>[] = [];
    const rest: Waiter<T>[] = [];
    for (const waiter of this.waiting) {
      if (waiter.ref.mailbox === mailbox && batch.length < MAX_MESSAGES_PER_FETCH) batch.push(waiter);
      else rest.push(waiter);
    }
    this.waiting = rest;
    return batch;
  }

  private async runBatch(session: ImapSession): Promise<void> {
    this.unitQueued = false;
    const batch = this.takeBatch();
    if (this.waiting.length > 0) this.queueUnit();
    const [first] = batch;
    if (!first) return;
    let found: Map<number, ImapFullMessage>;
    try {
      await session.ensureSelected(first.ref.mailbox);
      found = await session.fetchFullMessages(batch.map((waiter) => waiter.ref.uid));
    } catch {
      const fetched: [Waiter<T>, ImapFullMessage][] = [];
      for (const waiter of batch) {
        const message = await this.fetchOneAlone(session, waiter);
        if (message) fetched.push([waiter, message]);
      }
      void this.finishTogether(fetched);
      return;
    }
    void this.finishTogether(batch.map((waiter) => [waiter, found.get(waiter.ref.uid) ?? ABSENT]));
  }

  /** A failure is its own caller's; null then. */
  private async fetchOneAlone(session: ImapSession, waiter: Waiter<T>): Promise<ImapFullMessage | null> {
    try {
      return await this.fetchAlone(session, waiter.ref);
    } catch (error) {
      waiter.reject(error);
      return null;
    }
  }

  private async finishTogether(fetched: readonly [Waiter<T>, ImapFullMessage][]): Promise<void> {
    const results = await Promise.allSettled(
      fetched.map(([waiter, message]) => Promise.resolve().then(() => this.finish(message, waiter.ref))),
    );
    for (const [index, [waiter]] of fetched.entries()) {
      const result = results[index];
      if (result?.status === "fulfilled") waiter.resolve(result.value);
      else waiter.reject(result?.reason);
    }
  }
}
