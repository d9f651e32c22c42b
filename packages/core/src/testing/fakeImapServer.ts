import type { ImapTransport, LiteralAssembly } from "../platform/nativeTcpTransport";

/** What the fake server answers to one command: text to send, or nothing at all. */
export type CommandReply = (tag: string, command: string) => string | undefined;

/**
 * A transport with a scripted IMAP server behind it, for misbehaviour a real
 * server will not show. It frames what the client writes as a server would
 * (a line ending in "{N}" is continued after a "+" and N octets), records
 * each command, and answers it through the newest matching handler, else
 * "<tag> OK done". Replies arrive asynchronously, as from a socket.
 */
export class FakeImapServer implements ImapTransport {
  readonly writes: string[] = [];
  /** Each complete command as the server read it, literals spliced in, without its tag. */
  readonly commands: string[] = [];
  closed = false;
  greeting: string | null = "* OK [CAPABILITY IMAP4rev1 SASL-IR AUTH=PLAIN IDLE] ready\r\n";
  failWrites: Error | null = null;
  /** Set to have this transport assemble the literals the client captures. */
  assembleLiteral?: (size: number) => LiteralAssembly | null;
  /** The answer to a line announcing a literal; anything but "+ …" refuses the literal. */
  continuation: (tag: string) => string | undefined = () => "+ go ahead\r\n";
  private handlers: Array<{ pattern: RegExp; reply: CommandReply }> = [];
  private dataCallback: (chunk: string) => void = () => undefined;
  private errorCallback: (message: string) => void = () => undefined;
  private closeCallback: () => void = () => undefined;
  private buffer = "";
  private partial = "";
  private literalOwed = 0;

  /** Answers commands (without tag) matching `pattern`; later handlers win. */
  on(pattern: RegExp, reply: CommandReply): this {
    this.handlers.unshift({ pattern, reply });
    return this;
  }

  /** Everything the client wrote, in order. */
  get wire(): string {
    return this.writes.join("");
  }

  send(text: string): void {
    void Promise.resolve().then(() => this.dataCallback(text));
  }

  fail(message: string): void {
    void Promise.resolve().then(() => this.errorCallback(message));
  }

  hangUp(): void {
    void Promise.resolve().then(() => this.closeCallback());
  }

  async connect(): Promise<void> {
    if (this.greeting !== null) this.send(this.greeting);
  }

  async write(data: string): Promise<void> {
    if (this.failWrites) throw this.failWrites;
    this.writes.push(data);
    this.buffer += data;
    this.read();
  }

  private read(): void {
    for (;;) {
      if (this.literalOwed > 0) {
        const taken = this.buffer.slice(0, this.literalOwed);
        this.partial += taken;
        this.buffer = this.buffer.slice(taken.length);
        this.literalOwed -= taken.length;
        if (this.literalOwed > 0) return;
      }
      const end = this.buffer.indexOf("\r\n");
      if (end < 0) return;
      const line = this.partial + this.buffer.slice(0, end);
      this.buffer = this.buffer.slice(end + 2);
      this.partial = "";
      const space = line.indexOf(" ");
      const tag = space < 0 ? line : line.slice(0, space);
      const literal = /\{(\d+)\}$/.exec(line);
      if (literal) {
        const reply = this.continuation(tag);
        if (reply?.startsWith("+")) {
          this.partial = line.slice(0, literal.index);
          this.literalOwed = Number(literal[1]);
        }
        if (reply !== undefined) this.send(reply);
        continue;
      }
      if (line === "") continue;
      const command = space < 0 ? line : line.slice(space + 1);
      this.commands.push(command);
      const handler = this.handlers.find((h) => h.pattern.test(command));
      const reply = handler ? handler.reply(tag, command) : `${tag} OK done\r\n`;
      if (reply !== undefined) this.send(reply);
    }
  }

  async startTls(): Promise<void> {}

  close(): void {
    this.closed = true;
    this.hangUp();
  }

  onData(callback: (chunk: string) => void): void {
    this.dataCallback = callback;
  }

  onError(callback: (message: string) => void): void {
    this.errorCallback = callback;
  }

  onClose(callback: () => void): void {
    this.closeCallback = callback;
  }
}
