import { toUtf8BinaryString } from "../../mail/utf8Binary";
import type { ImapTransport, ReceivedChunk } from "../../platform/nativeTcpTransport";
import { ImapCommandQueue } from "./commandQueue";
import { IdleSession, type ImapIdleHandle } from "./idle";
import { protectCleartextLogin } from "./cleartextGuard";
import { failedReplyError } from "./commandError";
import { assembleInPlace } from "./literalInPlace";
import { ImapLineParser, type ImapResponse } from "./parser";
import {
  ImapSession,
  type ImapCommand,
  type SelectOptions,
  type SessionState,
  type StoreAction,
} from "./session";
import { isCommandLineSafe, quoteImapString } from "./syntax";

export { IMAP_COMMAND_TIMEOUT_MS, IMAP_CONTINUATION_TIMEOUT_MS } from "./commandQueue";
export const IMAP_GREETING_TIMEOUT_MS = 10_000;

function byeError(response: ImapResponse): Error {
  return new Error(`IMAP server closed the session: BYE ${response.rest}`);
}

function asError(error: unknown): Error {
  return error instanceof Error ? error : new Error(String(error));
}

/** LOGIN with each credential quoted, or as a literal when it is not printable ASCII. */
function loginCommand(user: string, pass: string): ImapCommand {
  const segments: string[] = [];
  let text = "LOGIN ";
  for (const [index, value] of [user, pass].entries()) {
    const separator = index === 0 ? " " : "";
    if (isCommandLineSafe(value)) {
      text += quoteImapString(value) + separator;
    } else {
      segments.push(text, toUtf8BinaryString(value));
      text = separator;
    }
  }
  segments.push(text);
  return segments;
}

/**
 * One IMAP connection: greeting, login, a queue that runs one command at a
 * time, silence time-outs and IDLE. Operations run as units (`exclusive`,
 * `withMailbox`) so no other operation's SELECT comes between a unit's
 * SELECT and the commands that depend on it.
 */
export class ImapClient {
  private readonly parser: ImapLineParser;
  private readonly capabilities = new Set<string>();
  private readonly state: SessionState = {
    selectedMailbox: null,
    selectedUidValidity: 0,
    qresyncEnabled: false,
    qresyncRefused: false,
    qresyncActive: false,
  };
  private readonly session: ImapSession;
  private readonly commands = new ImapCommandQueue({
    write: (data) => this.write(data),
    literalRemaining: () => this.parser.pendingLiteralRemaining,
    drop: (reason, error) => this.drop(reason, error),
    loggedOut: () => {
      this.isConnected = false;
    },
  });
  private isConnected = false;
  /** Why the connection ended: what later commands fail with. */
  private endedWith: Error | null = null;
  private idle: IdleSession | null = null;
  private greetingFailed: ((error: Error) => void) | null = null;
  private closeListeners: Array<(reason: string) => void> = [];
  private closeReported = false;
  private lastActivity = Date.now();
  private unitTail: Promise<unknown> = Promise.resolve();
  private unitsWaiting = 0;

  constructor(private readonly transport: ImapTransport) {
    this.parser = new ImapLineParser(
      (response) => this.onResponse(response),
      (size) => transport.assembleLiteral?.(size) ?? assembleInPlace(size),
    );
    this.session = new ImapSession({
      run: (command, options) => this.enqueue(command, options),
      hasCapability: (name) => this.hasCapability(name),
      state: this.state,
      captureLiteral: (item) => this.parser.captureLiteral(item),
      releaseCapture: (capture) => this.parser.releaseCapture(capture),
    });
    this.parser.onProtocolError = (message) => this.drop("protocol error", new Error(message));
    if (transport.onChunk) transport.onChunk((chunk) => this.onChunk(chunk));
    else transport.onData((chunk) => this.onData(chunk));
    transport.onError((text) => this.onTransportError(text));
    transport.onClose(() => this.onTransportClose());
  }

  get connected(): boolean {
    return this.isConnected;
  }

  get selectedMailbox(): string | null {
    return this.state.selectedMailbox;
  }

  get lastActivityAt(): number {
    return this.lastActivity;
  }

  hasCapability(name: string): boolean {
    return this.capabilities.has(name.toUpperCase());
  }

  onConnectionClose(callback: (reason: string) => void): () => void {
    this.closeListeners.push(callback);
    return () => {
      this.closeListeners = this.closeListeners.filter((listener) => listener !== callback);
    };
  }

  async connect(host: string, port: number, secure: boolean, user: string, pass: string): Promise<void> {
    // Listening before the socket opens: the greeting may arrive before the connect answer.
    const greeting = this.awaitGreeting();
    try {
      await this.transport.connect(host, port, secure);
    } catch (error) {
      this.greetingFailed?.(asError(error));
      await greeting.catch(() => undefined);
      throw error;
    }
    this.isConnected = true;
    this.lastActivity = Date.now();
    this.state.qresyncEnabled = this.state.qresyncRefused = this.state.qresyncActive = false;
    await greeting;
    await this.exclusive(async () => {
      if (this.capabilities.size === 0) await this.enqueue(["CAPABILITY"]);
      if (!secure) await this.protectCleartext(host);
      await this.login(user, pass);
      await this.enqueue(["CAPABILITY"]);
    });
  }

  private awaitGreeting(): Promise<void> {
    const normal = this.parser.onResponse;
    return new Promise<void>((resolve, reject) => {
      const finish = (error: Error | null): void => {
        clearTimeout(timer);
        this.parser.onResponse = normal;
        this.greetingFailed = null;
        if (error) reject(error);
        else resolve();
      };
      const timer = setTimeout(() => finish(new Error("IMAP greeting timeout")), IMAP_GREETING_TIMEOUT_MS);
      this.greetingFailed = finish;
      this.parser.onResponse = (response) => {
        if (response.tag === "*" && response.command === "BYE") {
          finish(byeError(response));
          return;
        }
        if (response.tag !== "*" || (response.command !== "OK" && response.command !== "PREAUTH")) return;
        const code = /^\[CAPABILITY ([^\]]*)\]/i.exec(response.rest);
        if (code) this.addCapabilities(code[1] as string);
        finish(null);
      };
    });
  }

  private protectCleartext(host: string): Promise<void> {
    return protectCleartextLogin(
      {
        hasCapability: (name) => this.hasCapability(name),
        requestStartTls: async () => {
          const reply = (await this.enqueue(["STARTTLS"])).at(-1) as ImapResponse;
          if (reply.command !== "OK") throw failedReplyError("IMAP STARTTLS", reply);
        },
        upgrade: async () => {
          await this.transport.startTls(host);
          // What the server announced before TLS cannot be trusted (RFC 9051 §6.2.1).
          this.capabilities.clear();
          await this.enqueue(["CAPABILITY"]);
        },
      },
      host,
    );
  }

  private async login(user: string, pass: string): Promise<void> {
    if (user.includes("\u0000") || pass.includes("\u0000")) {
      throw new Error("IMAP: the user name or password contains a NUL character");
    }
    if (this.hasCapability("SASL-IR") && this.hasCapability("AUTH=PLAIN")) {
      const token = btoa(toUtf8BinaryString(`\u0000${user}\u0000${pass}`));
      const reply = (await this.enqueue([`AUTHENTICATE PLAIN ${token}`])).at(-1) as ImapResponse;
      if (reply.command !== "OK") throw new Error(`IMAP AUTHENTICATE failed: ${reply.command} ${reply.rest}`);
      return;
    }
    const reply = (await this.enqueue(loginCommand(user, pass))).at(-1) as ImapResponse;
    if (reply.command !== "OK") throw new Error(`IMAP LOGIN failed: ${reply.command} ${reply.rest}`);
  }

  async logout(): Promise<void> {
    await this.exclusive(() => this.enqueue(["LOGOUT"])).catch(() => undefined);
    this.transport.close();
    this.isConnected = false;
  }

  /**
   * Runs `action` with the connection to itself: commands of other operations
   * wait until it settles. Operations started together run in call order.
   * Inside, use the session given: the client's own operations would wait for
   * the action to end.
   */
  exclusive<T>(action: (session: ImapSession) => Promise<T>): Promise<T> {
    this.unitsWaiting++;
    const run = this.unitTail.then(() => action(this.session));
    const settled = run.finally(() => this.unitsWaiting--);
    this.unitTail = settled.catch(() => undefined);
    return settled;
  }

  /** Selects `mailbox` when needed, then runs `action` in it with nothing in between. */
  withMailbox<T>(mailbox: string, action: (session: ImapSession) => Promise<T>): Promise<T> {
    return this.exclusive(async (session) => {
      await session.ensureSelected(mailbox);
      return action(session);
    });
  }

  list() {
    return this.exclusive((s) => s.list());
  }
  status(mailbox: string) {
    return this.exclusive((s) => s.status(mailbox));
  }
  select(mailbox: string) {
    return this.exclusive((s) => s.select(mailbox));
  }
  selectMailbox(mailbox: string, options?: SelectOptions) {
    return this.exclusive((s) => s.selectMailbox(mailbox, options));
  }
  search(criteria?: string) {
    return this.exclusive((s) => s.search(criteria));
  }
  uidSearchAll() {
    return this.exclusive((s) => s.uidSearchAll());
  }
  fetchFlags(uids: readonly number[]) {
    return this.exclusive((s) => s.fetchFlags(uids));
  }
  fetchChangedSince(modSeq: bigint) {
    return this.exclusive((s) => s.fetchChangedSince(modSeq));
  }
  fetchHeaders(uids: readonly number[]) {
    return this.exclusive((s) => s.fetchHeaders(uids));
  }
  fetchBody(uid: number) {
    return this.exclusive((s) => s.fetchBody(uid));
  }
  fetchBodystructure(uid: number) {
    return this.exclusive((s) => s.fetchBodystructure(uid));
  }
  fetchPart(uid: number, part: string) {
    return this.exclusive((s) => s.fetchPart(uid, part));
  }
  fetchDecodedPart(uid: number, part: string) {
    return this.exclusive((s) => s.fetchDecodedPart(uid, part));
  }
  store(uids: readonly number[], action: StoreAction, flags: readonly string[]) {
    return this.exclusive((s) => s.store(uids, action, flags));
  }
  move(uids: readonly number[], destination: string) {
    return this.exclusive((s) => s.move(uids, destination));
  }
  expunge(uids: readonly number[]) {
    return this.exclusive((s) => s.expunge(uids));
  }
  append(mailbox: string, message: string, flags?: readonly string[]) {
    return this.exclusive((s) => s.append(mailbox, message, flags));
  }
  createMailbox(name: string) {
    return this.exclusive((s) => s.createMailbox(name));
  }
  renameMailbox(from: string, to: string) {
    return this.exclusive((s) => s.renameMailbox(from, to));
  }
  deleteMailbox(name: string) {
    return this.exclusive((s) => s.deleteMailbox(name));
  }
  noop() {
    return this.exclusive((s) => s.noop());
  }

  async startIdle(): Promise<ImapIdleHandle> {
    if (!this.hasCapability("IDLE")) throw new Error("IMAP BAD: IDLE not advertised");
    if (this.idle) throw new Error("IMAP: already idling");
    if (this.commands.busy || this.unitsWaiting > 0) {
      throw new Error("IMAP: command in flight; cannot start IDLE");
    }
    this.lastActivity = Date.now();
    const session: IdleSession = new IdleSession(this.commands.nextTag(), {
      write: (data) =>
        this.transport.write(data).catch((error: unknown) => {
          this.onWriteFailed(asError(error));
          throw error;
        }),
      release: () => {
        if (this.idle === session) this.idle = null;
      },
      drop: (reason, error) => this.drop(reason, error),
    });
    this.idle = session;
    await session.start();
    return session;
  }

  private enqueue(command: ImapCommand, options?: { pipelined?: boolean }): Promise<ImapResponse[]> {
    if (this.idle) return Promise.reject(new Error("IMAP: client is idling; call handle.stop() first"));
    if (!this.isConnected) return Promise.reject(this.endedWith ?? new Error("IMAP connection closed"));
    for (let index = 0; index < command.length; index += 2) {
      if (!isCommandLineSafe(command[index] as string)) {
        return Promise.reject(
          new Error("IMAP: refusing to send a command line with non-ASCII or control characters"),
        );
      }
    }
    this.lastActivity = Date.now();
    return this.commands.run(command, options);
  }

  private write(data: string): void {
    this.transport.write(data).catch((error: unknown) => this.onWriteFailed(asError(error)));
  }

  private onData(chunk: string): void {
    this.commands.received(chunk.length);
    this.parser.feed(chunk);
  }

  private onChunk(chunk: ReceivedChunk): void {
    this.commands.received(chunk.length);
    this.parser.feedChunk(chunk);
  }

  private onResponse(response: ImapResponse): void {
    if (response.tag === "*" && response.command === "CAPABILITY") this.addCapabilities(response.rest);
    // The server is ending the session: what is waiting fails now, closed or not.
    // LOGOUT's own BYE is its expected answer.
    if (response.tag === "*" && response.command === "BYE" && this.commands.pendingVerb !== "LOGOUT") {
      this.drop(`server said BYE: ${response.rest}`, byeError(response));
      return;
    }
    if (this.idle?.consume(response)) return;
    this.commands.handle(response);
  }

  private addCapabilities(text: string): void {
    for (const name of text.split(/\s+/)) if (name !== "") this.capabilities.add(name.toUpperCase());
  }

  /** Fails the pending and every queued command, and an active IDLE. */
  private failAll(error: Error): void {
    this.parser.abandonLiteral();
    this.commands.failAll(error);
    this.idle?.abort(error);
    this.greetingFailed?.(error);
  }

  /** The connection is unusable: nothing more is sent on it. */
  private drop(reason: string, error: Error): void {
    this.isConnected = false;
    this.endedWith ??= error;
    this.failAll(error);
    this.transport.close();
    this.reportClose(reason);
  }

  private onWriteFailed(error: Error): void {
    this.drop(`write failed: ${error.message}`, error);
  }

  private onTransportError(text: string): void {
    this.failAll(new Error(`IMAP transport error: ${text}`));
    this.reportClose(`transport error: ${text}`);
  }

  private onTransportClose(): void {
    this.isConnected = false;
    this.failAll(new Error("IMAP connection closed"));
    this.reportClose("connection closed");
  }

  private reportClose(reason: string): void {
    if (this.closeReported) return;
    this.closeReported = true;
    for (const listener of [...this.closeListeners]) {
      try {
        listener(reason);
      } catch {
        // Each listener is told, whatever the others do.
      }
    }
  }
}
