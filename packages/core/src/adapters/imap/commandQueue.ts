import { badReplyError, LOGIN_FIRST } from "./commandError";
import type { ImapResponse } from "./parser";
import type { ImapCommand } from "./session";

/** Silence after the last write or received chunk that fails a command. */
export const IMAP_COMMAND_TIMEOUT_MS = 60_000;
/** How long the server may take to ask for a literal ("+"). */
export const IMAP_CONTINUATION_TIMEOUT_MS = 10_000;

/** What the queue needs of its connection. */
export interface QueueConnection {
  /** Sends bytes; a failed write is the connection's to handle. */
  write(data: string): void;
  /** Literal octets the parser is still waiting for. */
  literalRemaining(): number;
  /** The connection is unusable: fail everything and close it. */
  drop(reason: string, error: Error): void;
  /** A BAD reply said the session is no longer logged in. */
  loggedOut(): void;
}

interface QueuedCommand {
  command: ImapCommand;
  verb: string;
  /** May be written while earlier pipelined commands still wait for their replies. */
  pipelined: boolean;
  resolve(responses: ImapResponse[]): void;
  reject(error: Error): void;
}

interface PendingCommand extends QueuedCommand {
  tag: string;
  responses: ImapResponse[];
  /** Raw characters received since the command was written. */
  bytes: number;
  /** Index of the next literal to send once the server asks for it. */
  nextLiteral: number;
  /** When the command was written or last received data (`performance.now()`). */
  heardAt: number;
  silenceTimer?: ReturnType<typeof setTimeout>;
  continuationTimer?: ReturnType<typeof setTimeout>;
}

/**
 * Commands written one at a time with generated tags ("A1", "A2", …), each
 * settled by its tagged reply and guarded by a silence timer; literals are
 * sent when the server asks for them.
 *
 * Commands run as pipelined (UID FETCHes, which RFC 3501 §5.5 lets a client
 * send before the earlier ones complete) are written behind each other
 * without waiting; each is still settled by its own tag. Untagged data then
 * cannot be told apart by command, so each of them sees all of it and picks
 * its own rows by UID. Any other command waits for all of them, and they for
 * it.
 */
export class ImapCommandQueue {
  private tagCounter = 0;
  /** Written and not yet answered, oldest first; more than one only when all are pipelined. */
  private pending: PendingCommand[] = [];
  private queue: QueuedCommand[] = [];

  constructor(private readonly connection: QueueConnection) {}

  /** A command is written or waiting. */
  get busy(): boolean {
    return this.pending.length > 0 || this.queue.length > 0;
  }

  /** The first word of the oldest command written and not yet answered, if any. */
  get pendingVerb(): string | null {
    return this.pending[0]?.verb.toUpperCase() ?? null;
  }

  nextTag(): string {
    this.tagCounter += 1;
    return `A${this.tagCounter}`;
  }

  /** Resolves with the untagged and continuation responses, then the tagged reply (BAD rejects). */
  run(command: ImapCommand, options: { pipelined?: boolean } = {}): Promise<ImapResponse[]> {
    const verb = (command[0] as string).split(" ", 1)[0] as string;
    // A command with literals waits for "+" replies: never pipelined.
    const pipelined = options.pipelined === true && command.length === 1;
    return new Promise((resolve, reject) => {
      this.queue.push({ command, verb, pipelined, resolve, reject });
      this.startNext();
    });
  }

  /** Data arrived: a command that keeps receiving never times out, nor those written behind it. */
  received(length: number): void {
    const [oldest] = this.pending;
    if (!oldest) return;
    oldest.bytes += length;
    // A stamp, not a new timer: a download arrives in thousands of chunks.
    const now = performance.now();
    for (const pending of this.pending) pending.heardAt = now;
  }

  /** Every response the connection did not take for itself. */
  handle(response: ImapResponse): void {
    const [oldest] = this.pending;
    if (!oldest) return;
    if (response.tag === "*") {
      for (const pending of this.pending) pending.responses.push(response);
      return;
    }
    if (response.tag === "+") {
      oldest.responses.push(response);
      if (oldest.nextLiteral < oldest.command.length) this.sendLiteral(oldest);
      return;
    }
    const pending = this.pending.find((candidate) => candidate.tag === response.tag);
    if (!pending) return;
    this.clearTimers(pending);
    this.pending = this.pending.filter((candidate) => candidate !== pending);
    if (response.command === "BAD") {
      if (LOGIN_FIRST.test(response.rest)) this.connection.loggedOut();
      pending.reject(badReplyError(response));
    } else {
      pending.resolve([...pending.responses, response]);
    }
    this.startNext();
  }

  /** Fails the pending and every queued command. */
  failAll(error: Error): void {
    const waiting = [...this.pending, ...this.queue];
    for (const pending of this.pending) this.clearTimers(pending);
    this.pending = [];
    this.queue = [];
    for (const command of waiting) command.reject(error);
  }

  /** Writes what may go now: the next command when none waits, else pipelined ones behind pipelined ones. */
  private startNext(): void {
    for (;;) {
      const next = this.queue[0];
      if (!next) return;
      if (this.pending.length > 0 && !(next.pipelined && this.pending.every((pending) => pending.pipelined)))
        return;
      this.queue.shift();
      this.write(next);
    }
  }

  private write(next: QueuedCommand): void {
    const pending: PendingCommand = {
      ...next,
      tag: this.nextTag(),
      responses: [],
      bytes: 0,
      nextLiteral: 1,
      heardAt: performance.now(),
    };
    this.pending.push(pending);
    this.armSilenceTimer(pending);
    const [first, literal] = pending.command;
    if (literal === undefined) {
      this.connection.write(`${pending.tag} ${first}\r\n`);
    } else {
      this.armContinuationTimer(pending);
      this.connection.write(`${pending.tag} ${first}{${literal.length}}\r\n`);
    }
  }

  /** The server asked for the next literal: send it with the text up to the one after. */
  private sendLiteral(pending: PendingCommand): void {
    clearTimeout(pending.continuationTimer);
    const literal = pending.command[pending.nextLiteral] as string;
    const text = pending.command[pending.nextLiteral + 1] ?? "";
    pending.nextLiteral += 2;
    const following = pending.command[pending.nextLiteral];
    if (following === undefined) {
      this.connection.write(`${literal}${text}\r\n`);
    } else {
      this.armContinuationTimer(pending);
      this.connection.write(`${literal}${text}{${following.length}}\r\n`);
    }
  }

  /** Fails the command once it has heard nothing for the timeout; data meanwhile moves the deadline on. */
  private armSilenceTimer(pending: PendingCommand, delayMs = IMAP_COMMAND_TIMEOUT_MS): void {
    clearTimeout(pending.silenceTimer);
    pending.silenceTimer = setTimeout(() => {
      const quietMs = performance.now() - pending.heardAt;
      if (quietMs < IMAP_COMMAND_TIMEOUT_MS) {
        this.armSilenceTimer(pending, IMAP_COMMAND_TIMEOUT_MS - quietMs);
        return;
      }
      const verb = pending.bytes > 0 ? "in-flight" : pending.verb;
      const error = new Error(
        `IMAP command timed out after ${IMAP_COMMAND_TIMEOUT_MS}ms of silence: ${verb} (${pending.tag}) ` +
          `[bytes=${pending.bytes}, literalRemaining=${this.connection.literalRemaining()}]`,
      );
      this.connection.drop(`command timeout: ${verb}`, error);
    }, delayMs);
  }

  /** A server that never asks for the literal leaves the stream out of step: the connection is dropped. */
  private armContinuationTimer(pending: PendingCommand): void {
    pending.continuationTimer = setTimeout(() => {
      const error = new Error(`${pending.verb} continuation timeout`);
      this.connection.drop(`continuation timeout: ${pending.verb}`, error);
    }, IMAP_CONTINUATION_TIMEOUT_MS);
  }

  private clearTimers(pending: PendingCommand): void {
    clearTimeout(pending.silenceTimer);
    clearTimeout(pending.continuationTimer);
  }
}
