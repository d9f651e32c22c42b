import type { ImapClient } from "./client";
import type { ImapMessageRef } from "./messageIds";
import type { ImapFullMessage, ImapSession } from "./session";

/** The most messages one command asks for: the answers arrive together, so this bounds what is held at once. */
export const MAX_MESSAGES_PER_FETCH = 50;
/** Messages fetched ahead and not yet asked for, at most. */
export const MAX_FETCHED_AHEAD = 200;
/** Commands written before the first is answered: the next streams while the one before is read. */
export const FETCH_PIPELINE_DEPTH = 2;
/** A message fetched ahead and not asked for within this long is dropped unread. */
export const FETCHED_AHEAD_KEEP_MS = 10_000;

/** How a caller reads its fetched message into what it asked for. */
export type FinishMessage<T> = (message: ImapFullMessage, ref: ImapMessageRef) => Promise<T>;

interface Waiter {
  ref: ImapMessageRef;
  finish: FinishMessage<unknown>;
  resolve(value: unknown): void;
  reject(error: unknown): void;
}

/** A message fetched before anyone asked: null once it could not be fetched that way. */
interface FetchAhead {
  ref: ImapMessageRef;
  queuedAt: number;
  message: Promise<ImapFullMessage | null>;
  settle(message: ImapFullMessage | null): void;
  /** Let go unasked: not sent. */
  dropped: boolean;
}

/** What one command fetches. */
interface Batch {
  mailbox: string;
  asked: Waiter[];
  early: FetchAhead[];
}

const ABSENT: ImapFullMessage = Object.freeze({ header: undefined, source: "", bodystructure: "" });

const keyOf = (ref: ImapMessageRef) => `${ref.mailbox}\u0000${ref.uid}`;

/**
 * Full messages asked for while the connection is busy are fetched together:
 * one UID FETCH for all those waiting in the same mailbox, each caller still
 * getting its own message. When that command fails, each message is asked
 * for alone the careful way, so one the server refuses fails only its own
 * caller.
 *
 * A caller may name the messages it will ask for next: they ride along in
 * the same commands and are kept, unread, until asked for. The connection
 * then streams bodies one large command after another instead of waiting a
 * round trip for every few. A message fetched ahead that failed is simply
 * fetched again when asked for, so its caller meets the usual handling.
 *
 * Two such commands are written at once (pipelined), so the server streams
 * the second while the first is read.
 *
 * What was fetched together is read (`finish`) together once its command is
 * answered, and its callers are answered at once: callers that then ask for
 * their next messages at once share the next command too, instead of
 * drifting apart into commands of one message each. Each caller says how its
 * message is read, so callers that want less of it share the same commands.
 */
export class FullMessageBatcher {
  private waiting: Waiter[] = [];
  /** Fetched ahead and not yet sent. */
  private aheadQueue: FetchAhead[] = [];
  /** Fetched ahead (sent or not) and not yet asked for. */
  private readonly ahead = new Map<string, FetchAhead>();
  private unitQueued = false;

  constructor(
    private readonly connect: () => Promise<ImapClient>,
    private readonly fetchAlone: (session: ImapSession, ref: ImapMessageRef) => Promise<ImapFullMessage>,
    private readonly now: () => number = () => Date.now(),
  ) {}

  /** `upcoming`: what the caller will most likely ask for next, fetched along. */
  fetch<T>(
    ref: ImapMessageRef,
    finish: FinishMessage<T>,
    upcoming: readonly ImapMessageRef[] = [],
  ): Promise<T> {
    this.dropStale();
    const early = this.ahead.get(keyOf(ref));
    if (early) this.ahead.delete(keyOf(ref));
    const result = early
      ? early.message.then((message) => (message ? finish(message, ref) : this.ask(ref, finish)))
      : this.ask(ref, finish);
    this.fetchAhead(upcoming);
    return result;
  }

  private ask<T>(ref: ImapMessageRef, finish: FinishMessage<T>): Promise<T> {
    return new Promise<T>((resolve, reject) => {
      this.waiting.push({ ref, finish, resolve: resolve as (value: unknown) => void, reject });
      if (!this.unitQueued) this.queueUnit();
    });
  }

  private fetchAhead(refs: readonly ImapMessageRef[]): void {
    let added = false;
    for (const ref of refs) {
      if (this.ahead.size >= MAX_FETCHED_AHEAD) break;
      const key = keyOf(ref);
      if (this.ahead.has(key) || this.waiting.some((waiter) => keyOf(waiter.ref) === key)) continue;
      let settle: (message: ImapFullMessage | null) => void = () => undefined;
      const message = new Promise<ImapFullMessage | null>((resolve) => (settle = resolve));
      const early: FetchAhead = { ref, queuedAt: this.now(), message, settle, dropped: false };
      this.ahead.set(key, early);
      this.aheadQueue.push(early);
      added = true;
    }
    if (added && !this.unitQueued) this.queueUnit();
  }

  /** What nobody asked for in time is let go; what is still unsent is not sent. */
  private dropStale(): void {
    const oldest = this.now() - FETCHED_AHEAD_KEEP_MS;
    let dropped = false;
    for (const [key, early] of this.ahead) {
      if (early.queuedAt >= oldest) break;
      this.ahead.delete(key);
      early.settle(null);
      early.dropped = dropped = true;
    }
    // Only the unclaimed: one asked for meanwhile must still go out.
    if (dropped) this.aheadQueue = this.aheadQueue.filter((early) => !early.dropped);
  }

  /** One unit on the connection: it starts after the running ones, by when more callers may wait. */
  private queueUnit(): void {
    this.unitQueued = true;
    this.connect().then(
      (client) => void client.exclusive((session) => this.runBatch(session)).catch(() => undefined),
      (error: unknown) => {
        this.unitQueued = false;
        this.giveUpAhead(this.aheadQueue.splice(0));
        for (const waiter of this.waiting.splice(0)) waiter.reject(error);
      },
    );
  }

  /** Whoever asks for these fetches them itself. */
  private giveUpAhead(early: readonly FetchAhead[]): void {
    for (const entry of early) {
      if (this.ahead.get(keyOf(entry.ref)) === entry) this.ahead.delete(keyOf(entry.ref));
      entry.settle(null);
    }
  }

  /** Messages asked for first, then those fetched ahead, all in one mailbox (the first one's by default). */
  private takeBatch(inMailbox?: string): Batch {
    const mailbox = inMailbox ?? (this.waiting[0] ?? this.aheadQueue[0])?.ref.mailbox ?? "";
    const asked: Waiter[] = [];
    const restAsked: Waiter[] = [];
    for (const waiter of this.waiting) {
      if (waiter.ref.mailbox === mailbox && asked.length < MAX_MESSAGES_PER_FETCH) asked.push(waiter);
      else restAsked.push(waiter);
    }
    this.waiting = restAsked;
    const early: FetchAhead[] = [];
    const restAhead: FetchAhead[] = [];
    for (const entry of this.aheadQueue) {
      if (entry.ref.mailbox === mailbox && asked.length + early.length < MAX_MESSAGES_PER_FETCH)
        early.push(entry);
      else restAhead.push(entry);
    }
    this.aheadQueue = restAhead;
    return { mailbox, asked, early };
  }

  /** Up to `FETCH_PIPELINE_DEPTH` commands in one mailbox, written together; each answered by its own reply. */
  private async runBatch(session: ImapSession): Promise<void> {
    this.unitQueued = false;
    this.dropStale();
    const batches: Batch[] = [];
    while (batches.length < FETCH_PIPELINE_DEPTH) {
      const batch = this.takeBatch(batches[0]?.mailbox);
      if (batch.asked.length + batch.early.length === 0) break;
      batches.push(batch);
    }
    if (this.waiting.length > 0 || this.aheadQueue.length > 0) this.queueUnit();
    const [first] = batches;
    if (!first) return;
    const refused: Batch[] = [];
    try {
      await session.ensureSelected(first.mailbox);
      await Promise.all(
        batches.map((batch) =>
          session.fetchFullMessages([...batch.asked, ...batch.early].map((entry) => entry.ref.uid)).then(
            (found) => this.deliver(batch, found),
            () => void refused.push(batch),
          ),
        ),
      );
    } catch {
      refused.splice(0, refused.length, ...batches);
    }
    for (const batch of refused) await this.fetchEachAlone(session, batch);
  }

  /** Read after the command is answered, while the next one streams in. */
  private deliver(batch: Batch, found: Map<number, ImapFullMessage>): void {
    for (const entry of batch.early) entry.settle(found.get(entry.ref.uid) ?? ABSENT);
    void this.finishTogether(batch.asked.map((waiter) => [waiter, found.get(waiter.ref.uid) ?? ABSENT]));
  }

  /** The careful way, after a shared command failed: those only fetched ahead are left to whoever asks. */
  private async fetchEachAlone(session: ImapSession, batch: Batch): Promise<void> {
    this.giveUpAhead(batch.early);
    const fetched: [Waiter, ImapFullMessage][] = [];
    for (const waiter of batch.asked) {
      const message = await this.fetchOneAlone(session, waiter);
      if (message) fetched.push([waiter, message]);
    }
    void this.finishTogether(fetched);
  }

  /** A failure is its own caller's; null then. */
  private async fetchOneAlone(session: ImapSession, waiter: Waiter): Promise<ImapFullMessage | null> {
    try {
      return await this.fetchAlone(session, waiter.ref);
    } catch (error) {
      waiter.reject(error);
      return null;
    }
  }

  private async finishTogether(fetched: readonly [Waiter, ImapFullMessage][]): Promise<void> {
    const results = await Promise.allSettled(
      fetched.map(([waiter, message]) => Promise.resolve().then(() => waiter.finish(message, waiter.ref))),
    );
    for (const [index, [waiter]] of fetched.entries()) {
      const result = results[index];
      if (result?.status === "fulfilled") waiter.resolve(result.value);
      else waiter.reject(result?.reason);
    }
  }
}
