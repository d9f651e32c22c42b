import type { SmtpReply } from "./parser";
import { SmtpError } from "./smtpError";

interface Waiter {
  step: string;
  resolve(reply: SmtpReply): void;
  reject(error: SmtpError): void;
}

/**
 * Hands each reply to the step that waits for it, first come first served, and
 * keeps replies that arrive while no step waits. Each wait has a time limit, so
 * a silent server can never hold a step forever.
 */
export class ReplyQueue {
  private waiting: Waiter[] = [];
  private arrived: SmtpReply[] = [];
  /** Set once no more replies can come: the reason every later wait fails with. */
  private endedBy: string | undefined;

  constructor(
    /** Called when a wait runs out; the conversation is out of step from then on. */
    private readonly onSilence: (reason: string) => void,
  ) {}

  deliver(reply: SmtpReply): void {
    const waiter = this.waiting.shift();
    if (waiter) waiter.resolve(reply);
    else this.arrived.push(reply);
  }

  /** Fails the steps waiting now; later ones wait as usual. */
  failWaiting(reason: string): void {
    const waiting = this.waiting;
    this.waiting = [];
    for (const waiter of waiting) waiter.reject(new SmtpError(`${waiter.step}: ${reason}`));
  }

  /** No reply will come any more: fails the waiting steps and every later one. */
  end(reason: string): void {
    this.endedBy ??= reason;
    this.failWaiting(reason);
  }

  hasUnclaimed(): boolean {
    return this.arrived.length > 0;
  }

  /** Drops replies nobody asked for (those read before a TLS upgrade). */
  clear(): void {
    this.arrived = [];
  }

  /** The next reply for `step`, failing after `timeoutMs` without one. */
  next(step: string, timeoutMs: number): Promise<SmtpReply> {
    const queued = this.arrived.shift();
    if (queued) return Promise.resolve(queued);
    if (this.endedBy !== undefined) return Promise.reject(new SmtpError(`${step}: ${this.endedBy}`));
    return new Promise((resolve, reject) => {
      const waiter: Waiter = {
        step,
        resolve: (reply) => {
          clearTimeout(timer);
          resolve(reply);
        },
        reject: (error) => {
          clearTimeout(timer);
          reject(error);
        },
      };
      const timer = setTimeout(() => {
        const reason = `no reply from the server within ${timeoutMs / 1000} s`;
        this.waiting = this.waiting.filter((other) => other !== waiter);
        reject(new SmtpError(`${step}: ${reason}`));
        this.onSilence(reason);
      }, timeoutMs);
      this.waiting.push(waiter);
    });
  }
}
