import type { SmtpTransport } from "../platform/nativeTcpTransport";

type Reply = string | null;

interface Rule {
  match: RegExp;
  replies: Reply[];
}

/**
 * An SMTP server that follows a script, for what a real server will not do
 * (silence, stray lines, data in the clear after STARTTLS). Each write is
 * matched against the rules in order; the first rule that matches answers with
 * its next reply (its last one once the others are used up; null stays silent).
 */
export class ScriptedSmtpServer {
  /** Every write, as sent. */
  readonly written: string[] = [];
  /** The server name of each TLS upgrade. */
  readonly upgrades: string[] = [];
  connectedWith: { host: string; port: number; secure: boolean } | undefined;
  closedByClient = false;
  readonly transport: SmtpTransport;

  private readonly rules: Rule[] = [];
  private dataCallback: ((chunk: string) => void) | undefined;
  private errorCallback: ((message: string) => void) | undefined;
  private closeCallback: (() => void) | undefined;

  constructor(
    private readonly greeting: Reply = "220 scripted ESMTP\r\n",
    options: { canUpgrade?: boolean; duringUpgrade?: string } = {},
  ) {
    const transport: SmtpTransport = {
      connect: async (host, port, secure) => {
        this.connectedWith = { host, port, secure };
        if (this.greeting !== null) this.later(this.greeting);
      },
      write: async (data) => {
        this.written.push(data);
        const rule = this.rules.find((candidate) => candidate.match.test(data));
        if (!rule) return;
        const reply = rule.replies.length > 1 ? rule.replies.shift() : rule.replies[0];
        if (reply !== null && reply !== undefined) this.later(reply);
      },
      close: () => {
        this.closedByClient = true;
      },
      onData: (callback) => (this.dataCallback = callback),
      onError: (callback) => (this.errorCallback = callback),
      onClose: (callback) => (this.closeCallback = callback),
    };
    if (options.canUpgrade !== false) {
      transport.startTls = async (host) => {
        if (options.duringUpgrade !== undefined) this.dataCallback?.(options.duringUpgrade);
        this.upgrades.push(host ?? "");
      };
    }
    this.transport = transport;
  }

  /** Answers writes that match `match` with `replies`, one per write. */
  on(match: RegExp, ...replies: Reply[]): this {
    this.rules.push({ match, replies });
    return this;
  }

  /** The command lines written so far, without their line ends. */
  commands(): string[] {
    return this.written.map((data) => data.replace(/\r\n$/, ""));
  }

  send(data: string): void {
    this.dataCallback?.(data);
  }

  fail(message: string): void {
    this.errorCallback?.(message);
  }

  hangUp(): void {
    this.closeCallback?.();
  }

  // Replies come after the write resolves, as from a real peer.
  private later(data: string): void {
    void Promise.resolve().then(() => this.dataCallback?.(data));
  }
}
