import { createLogger } from "../../../observability/logger";
import type { AdapterError } from "../../adapterError";
import { categorizeImapError } from "../categorizeImapError";
import type { ImapIdleHandle } from "../idle";
import { backoffScheduleMs, jittered } from "./reconnect";

const log = createLogger("corvanta.imap.idle");

/** What the loop needs of a connection. */
export interface IdleClient {
  hasCapability(name: string): boolean;
  startIdle(): Promise<ImapIdleHandle>;
  onConnectionClose(callback: (reason: string) => void): () => void;
  logout(): Promise<void>;
}

export interface IdleLoopOptions {
  accountId: string;
  mailbox: string;
  /** A fresh, logged-in client with the mailbox selected. */
  connect(): Promise<IdleClient>;
  onChange(): void | Promise<void>;
  onError?(error: AdapterError): void;
  pollFallbackMs?: number;
  keepAliveMs?: number;
  onChangeDebounceMs?: number;
  backoffMs?(attempt: number): number;
  random?(): number;
}

export const IDLE_POLL_FALLBACK_MS = 5 * 60_000;
/** Below the 29 minutes after which the IDLE standard lets a server end the session. */
export const IDLE_KEEP_ALIVE_MS = 28 * 60_000;
export const IDLE_CHANGE_DEBOUNCE_MS = 500;

type Timer = ReturnType<typeof setTimeout>;

/**
 * One IDLE connection on one mailbox that calls `onChange` (debounced) when
 * the server announces a change, renews IDLE before servers cut it, polls
 * where IDLE is missing and reconnects with back-off after failures.
 */
export class IdleLoop {
  private running = false;
  private client: IdleClient | null = null;
  private handle: ImapIdleHandle | null = null;
  private unsubscribeClose: (() => void) | null = null;
  private unsubscribeEvents: (() => void) | null = null;
  private keepAlive: Timer | undefined;
  private debounce: Timer | undefined;
  private reconnect: Timer | undefined;
  private poll: Timer | undefined;
  private attempt = 0;
  private inOutage = false;

  constructor(private readonly options: IdleLoopOptions) {}

  isRunning(): boolean {
    return this.running;
  }

  start(): void {
    if (this.running) return;
    this.running = true;
    void this.connectOnce(false);
  }

  stop(): void {
    this.running = false;
    for (const timer of [this.keepAlive, this.debounce, this.reconnect, this.poll]) clearTimeout(timer);
    this.keepAlive = this.debounce = this.reconnect = this.poll = undefined;
    this.release();
  }

  private get random(): () => number {
    return this.options.random ?? Math.random;
  }

  /** Drops the handle and client, best-effort. */
  private release(): void {
    this.unsubscribeClose?.();
    this.unsubscribeEvents?.();
    this.unsubscribeClose = this.unsubscribeEvents = null;
    const { handle, client } = this;
    this.handle = null;
    this.client = null;
    if (handle?.isIdling()) void handle.stop().catch(() => undefined);
    if (client) void client.logout().catch(() => undefined);
  }

  /** Resolves true when IDLE (or polling) runs; false after a failure was handled. */
  private async connectOnce(isReconnect: boolean): Promise<void> {
    let client: IdleClient;
    try {
      client = await this.options.connect();
    } catch (error) {
      this.failed(error, isReconnect);
      return;
    }
    if (!this.running) {
      void client.logout().catch(() => undefined);
      return;
    }
    if (!client.hasCapability("IDLE")) {
      this.inOutage = false;
      void client.logout().catch(() => undefined);
      this.schedulePoll();
      return;
    }
    this.client = client;
    this.unsubscribeClose = client.onConnectionClose(() => {
      if (this.client === client) this.dropped();
    });
    try {
      await this.idle(client);
    } catch (error) {
      if (this.client === client) this.release();
      this.failed(error, isReconnect);
      return;
    }
    this.attempt = 0;
    this.inOutage = false;
  }

  private async idle(client: IdleClient): Promise<void> {
    const handle = await client.startIdle();
    if (!this.running || this.client !== client) {
      void handle.stop().catch(() => undefined);
      return;
    }
    this.handle = handle;
    this.unsubscribeEvents = handle.onEvent(() => this.changed());
    clearTimeout(this.keepAlive);
    this.keepAlive = setTimeout(
      () => void this.renew(client, handle),
      this.options.keepAliveMs ?? IDLE_KEEP_ALIVE_MS,
    );
  }

  /** DONE and a fresh IDLE on the same connection. */
  private async renew(client: IdleClient, handle: ImapIdleHandle): Promise<void> {
    try {
      this.unsubscribeEvents?.();
      this.unsubscribeEvents = null;
      await handle.stop();
      if (this.client !== client) return;
      await this.idle(client);
    } catch {
      if (this.client === client) this.dropped();
    }
  }

  private changed(): void {
    clearTimeout(this.debounce);
    this.debounce = setTimeout(
      () => this.notify(),
      this.options.onChangeDebounceMs ?? IDLE_CHANGE_DEBOUNCE_MS,
    );
  }

  private notify(): void {
    try {
      void Promise.resolve(this.options.onChange()).catch(() => undefined);
    } catch {
      // A failing listener must not stop the loop.
    }
  }

  private schedulePoll(): void {
    if (!this.running) return;
    this.poll = setTimeout(
      () => {
        this.notify();
        this.schedulePoll();
      },
      jittered(this.options.pollFallbackMs ?? IDLE_POLL_FALLBACK_MS, this.random),
    );
  }

  private dropped(): void {
    clearTimeout(this.keepAlive);
    clearTimeout(this.debounce);
    this.release();
    this.scheduleReconnect();
  }

  private failed(error: unknown, isReconnect: boolean): void {
    if (!this.running) return;
    const { accountId, mailbox } = this.options;
    if (isReconnect) {
      log.warn(`IDLE reconnect failed for ${accountId}/${mailbox} (attempt ${this.attempt + 1})`, error);
      this.attempt += 1;
    }
    if (!this.inOutage) {
      this.inOutage = true;
      log.warn(`IDLE outage for ${accountId}/${mailbox}`, error);
      try {
        this.options.onError?.(categorizeImapError(error));
      } catch {
        // The loop goes on whatever the listener does.
      }
    }
    this.scheduleReconnect();
  }

  private scheduleReconnect(): void {
    if (!this.running || this.reconnect !== undefined) return;
    const backoff = this.options.backoffMs ?? backoffScheduleMs;
    this.reconnect = setTimeout(
      () => {
        this.reconnect = undefined;
        void this.connectOnce(true);
      },
      jittered(backoff(this.attempt), this.random),
    );
  }
}
