import { loudSlot } from "./serviceRegistry";

/**
 * Bytes received as the host sent them. A reader takes them as a binary
 * string, or decodes them straight into a buffer of its own: a literal of
 * megabytes is then never a string that must be turned into bytes again.
 */
export interface ReceivedChunk {
  /** The number of bytes. */
  readonly length: number;
  /** The bytes as a binary string. */
  text(): string;
  /** Writes the bytes into `target` from `offset` on; false, and the target's content undefined there, when it cannot. */
  decodeInto(target: Uint8Array, offset: number): boolean;
}

/**
 * A literal's octets, taken in the order they arrive. A transport may have
 * them assembled away from the page's thread (`assembleLiteral`); otherwise
 * the reader writes them in place.
 */
export interface LiteralAssembly {
  /** Takes a received chunk's bytes next. */
  appendChunk(chunk: ReceivedChunk): void;
  /** Takes the octets [from, to) of a binary string next. */
  appendBinary(text: string, from: number, to: number): void;
  /** Every octet, once all were taken; rejects when some could not be decoded. */
  finish(): Promise<Uint8Array>;
  /** Nothing more comes: what was taken is dropped. */
  abandon(): void;
}

/**
 * A byte stream to a mail server. Data in both directions is a binary string:
 * one character per byte (codes 0–255). Text with characters above U+007F goes
 * through `toUtf8BinaryString` first; a character above U+00FF is refused,
 * never cut down to a byte.
 */
export interface ImapTransport {
  /** Opens the connection; `secure` means TLS from the first byte. */
  connect(host: string, port: number, secure: boolean): Promise<void>;
  /** Resolves once the host has queued the bytes, not once the server has them. */
  write(data: string): Promise<void>;
  /** Upgrades the open plain connection to TLS in place. */
  startTls(host?: string): Promise<void>;
  /** Ends the connection; returns at once and never throws. */
  close(): void;
  onData(callback: (chunk: string) => void): void;
  /** Where a transport offers it: received data as chunks, and `onData` is then not called. */
  onChunk?(callback: (chunk: ReceivedChunk) => void): void;
  /**
   * Where a transport offers it: the assembly of a literal of `size` octets
   * of its chunks; null where the reader had better write them in place
   * (one too small to be worth handing elsewhere).
   */
  assembleLiteral?(size: number): LiteralAssembly | null;
  onError(callback: (message: string) => void): void;
  onClose(callback: () => void): void;
}

/** The SMTP client's view: the same transport, where an upgrade may be missing. */
export type SmtpTransport = Omit<ImapTransport, "startTls"> & Partial<Pick<ImapTransport, "startTls">>;

export type TcpTransportFactory = () => ImapTransport;

const slot = loudSlot<TcpTransportFactory>("TCP transport factory", "registerTcpTransportFactory");

/** Installs the platform's transports; the last registration wins. */
export function registerTcpTransportFactory(factory: TcpTransportFactory): void {
  slot.register(factory);
}

/** Whether this platform can open sockets at all (IMAP is offered only then). */
export function hasTcpTransportFactory(): boolean {
  return slot.has();
}

/** A new, unconnected transport; throws when start-up did not register a factory. */
export function createTcpTransport(): ImapTransport {
  return slot.get()();
}
