import type { ImapClient } from "./client";
import type { ImapMessageRef } from "./messageIds";
import type { ImapFullMessage, ImapSession } from "./session";

/** The most messages one command asks for: the answers arrive together, so this bounds what is held at once. */
export const MAX_MESSAGES_PER_FETCH = 25;

interface Waiter {
  ref: ImapMessageRef;
  resolve(message: ImapFullMessage): void;
  reject(error: unknown): void;
}

const ABSENT: ImapFullMessage = Object.freeze({ header: undefined, source: "", bodystructure: "" });

/**
 * Full messages asked for while the connection is busy are fetched together:
 * one UID FETCH for all those waiting in the same mailbox, each caller still
 * getting its own message. When that command fails, each message is asked
 * for alone the careful way, so one the server refuses fails only its own
 * caller.
 */
export class FullMessageBatcher {
  private waiting: Waiter[] = [];
  private unitQueued = false;

  constructor(
    private readonly connect: () => Promise<ImapClient>,
    private readonly fetchAlone: (session: ImapSession, ref: ImapMessageRef) => Promise<ImapFullMessage>,
  ) {}

  fetch(ref: ImapMessageRef): Promise<ImapFullMessage> {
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

  private takeBatch(): Waiter[] {
    const mailbox = this.waiting[0]?.ref.mailbox;
    const batch: Waiter[] = [];
    const rest: Waiter[] = [];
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
      for (const waiter of batch) await this.settleAlone(session, waiter);
      return;
    }
    for (const waiter of batch) waiter.resolve(found.get(waiter.ref.uid) ?? ABSENT);
  }

  private async settleAlone(session: ImapSession, waiter: Waiter): Promise<void> {
    try {
      waiter.resolve(await this.fetchAlone(session, waiter.ref));
    } catch (error) {
      waiter.reject(error);
    }
  }
}
