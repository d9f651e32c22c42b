import { toUtf8BinaryString } from "../../mail/utf8Binary";
import type { SmtpTransport } from "../../platform/nativeTcpTransport";
import { bytesToBase64 } from "../../utils/base64";
import { utf8Encode } from "../../utils/utf8";
import { toDataBlock } from "./dotStuff";
import { fitForTransport, hasEightBit, headerSection } from "./transferEncoding";
import { assertEnvelopeEncodable, assertSafeEnvelopeAddress, isAscii, type EnvelopeField } from "./envelope";
import { SmtpReplyParser, type SmtpReply } from "./parser";
import { ReplyQueue } from "./replyQueue";
import { SmtpError } from "./smtpError";

export { assertSafeEnvelopeAddress } from "./envelope";
export { SmtpError } from "./smtpError";

/** "implicit": TLS from the first byte (465); "starttls": upgraded after EHLO (587); "plain": loopback only. */
export type SmtpSecurity = "implicit" | "starttls" | "plain";

export interface SmtpAuthCreds {
  user: string;
  pass: string;
}

export interface SmtpSendArgs {
  /** A bare address, without angle brackets. */
  envelopeFrom: string;
  envelopeTo: string[];
  /** The message as ordinary text; it is sent as UTF-8. */
  raw: string;
}

/** How long the greeting and the reply to each command may take. */
export const SMTP_REPLY_TIMEOUT_MS = 60_000;
/**
 * The reply to the end of the message data may take longer: servers check the
 * whole message before they answer (RFC 5321 §4.5.3.2.6 allows 10 minutes).
 */
export const SMTP_DATA_END_TIMEOUT_MS = 300_000;

/** The name given in EHLO: fixed, so it tells the server nothing about this machine. */
export const SMTP_GREETING_DOMAIN = "corvanta.app";

const LOOPBACK_HOST = /^(?:localhost|127(?:\.\d{1,3}){3}|::1|\[::1\])$/i;
const COMMAND_BREAKER = /[\r\n\0]/;

const STARTTLS_NOT_OFFERED =
  "Server does not advertise STARTTLS capability — refusing to send credentials over plain TCP. Try implicit TLS (port 465).";
const DATA_BEFORE_HANDSHAKE =
  "STARTTLS: the server sent more data after its 220 reply, before the TLS handshake — refusing to continue, as that data could be injected";

function replyError(prefix: string, reply: SmtpReply): SmtpError {
  return new SmtpError(`${prefix}: ${reply.code} ${reply.lines.join(" ")}`, reply.code);
}

function base64OfUtf8(text: string): string {
  return bytesToBase64(utf8Encode(text));
}

/** EHLO reply lines after the first: keyword (upper-cased) → its arguments. */
function parseCapabilities(lines: string[]): Map<string, string[]> {
  const capabilities = new Map<string, string[]>();
  for (const line of lines) {
    const [keyword, ...args] = line.trim().split(/\s+/);
    if (keyword) capabilities.set(keyword.toUpperCase(), args);
  }
  return capabilities;
}

/** Submits messages over one SMTP connection (RFC 5321, RFC 8314). */
export class SmtpClient {
  private parser = new SmtpReplyParser();
  private readonly replies = new ReplyQueue((reason) => this.drop(reason));
  private capabilities = new Map<string, string[]>();
  private connected = false;
  /** While a TLS upgrade runs, every byte that arrives came in the clear after the go-ahead. */
  private upgrading = false;
  private receivedDuringUpgrade = false;
  /** A transaction was begun and not completed: the next one starts with RSET. */
  private transactionOpen = false;

  constructor(private readonly transport: SmtpTransport) {}

  async connect(host: string, port: number, security: SmtpSecurity = "implicit"): Promise<void> {
    // Credentials follow the connection; without TLS they may only stay on this machine.
    if (security === "plain" && !LOOPBACK_HOST.test(host)) {
      throw new SmtpError(
        `Plain SMTP without TLS is allowed only to a server on this computer, not ${host}. Use implicit TLS (port 465) or STARTTLS (port 587).`,
      );
    }
    this.transport.onData((chunk) => this.receive(chunk));
    this.transport.onError((message) => this.replies.failWaiting(`transport error: ${message}`));
    this.transport.onClose(() => this.replies.end("connection closed by the server"));
    await this.transport.connect(host, port, security === "implicit");
    try {
      const greeting = await this.replies.next("greeting", SMTP_REPLY_TIMEOUT_MS);
      if (greeting.code !== 220) throw replyError("Unexpected greeting", greeting);
      await this.ehlo();
      if (security === "starttls") {
        await this.upgradeToTls(host);
        await this.ehlo();
      }
    } catch (error) {
      this.transport.close();
      throw error;
    }
    this.connected = true;
  }

  async auth(creds: SmtpAuthCreds): Promise<void> {
    this.assertConnected();
    const mechanisms = (this.capabilities.get("AUTH") ?? []).map((mechanism) => mechanism.toUpperCase());
    if (mechanisms.includes("PLAIN")) {
      const reply = await this.command(
        "AUTH PLAIN",
        `AUTH PLAIN ${base64OfUtf8(`\0${creds.user}\0${creds.pass}`)}`,
      );
      if (reply.code !== 235) throw replyError("AUTH PLAIN failed", reply);
      return;
    }
    if (mechanisms.includes("LOGIN")) {
      let reply = await this.command("AUTH LOGIN", "AUTH LOGIN");
      if (reply.code !== 334) {
        throw new SmtpError(`AUTH LOGIN: server did not request username (${reply.code})`, reply.code);
      }
      reply = await this.command("AUTH LOGIN", base64OfUtf8(creds.user));
      if (reply.code !== 334) {
        throw new SmtpError(`AUTH LOGIN: server did not request password (${reply.code})`, reply.code);
      }
      reply = await this.command("AUTH LOGIN", base64OfUtf8(creds.pass));
      if (reply.code !== 235) throw replyError("AUTH LOGIN failed", reply);
      return;
    }
    throw new SmtpError("No supported AUTH mechanism advertised (need PLAIN or LOGIN)");
  }

  async send(args: SmtpSendArgs): Promise<void> {
    this.assertConnected();
    if (args.envelopeTo.length === 0) throw new SmtpError("At least one recipient is required");
    const addresses: Array<[string, EnvelopeField]> = [
      [args.envelopeFrom, "envelopeFrom"],
      ...args.envelopeTo.map((to): [string, EnvelopeField] => [to, "envelopeTo"]),
    ];
    const smtpUtf8 = this.capabilities.has("SMTPUTF8");
    for (const [address, field] of addresses) {
      assertSafeEnvelopeAddress(address, field);
      assertEnvelopeEncodable(address, field, smtpUtf8);
    }
    const addressesUtf8 = !addresses.every(([address]) => isAscii(address));
    const eightBitMime = this.capabilities.has("8BITMIME");
    const message = fitForTransport(toUtf8BinaryString(args.raw), eightBitMime);
    // Raw UTF-8 headers are what SMTPUTF8 is for (RFC 6532); the body alone needs only 8BITMIME.
    const utf8 = addressesUtf8 || (smtpUtf8 && hasEightBit(headerSection(message)));
    const parameters =
      (hasEightBit(message) && eightBitMime ? " BODY=8BITMIME" : "") + (utf8 ? " SMTPUTF8" : "");

    if (this.transactionOpen) {
      // The last transaction ended in a refusal: the server may still hold its sender or recipients.
      const reset = await this.command("RSET", "RSET");
      if (reset.code !== 250) throw replyError("RSET rejected", reset);
      this.transactionOpen = false;
    }
    this.transactionOpen = true;
    let reply = await this.command("MAIL FROM", `MAIL FROM:<${args.envelopeFrom}>${parameters}`, utf8);
    if (reply.code !== 250) throw replyError("MAIL FROM rejected", reply);
    for (const to of args.envelopeTo) {
      reply = await this.command("RCPT TO", `RCPT TO:<${to}>`, utf8);
      if (reply.code !== 250 && reply.code !== 251) throw replyError(`RCPT TO ${to} rejected`, reply);
    }
    reply = await this.command("DATA", "DATA");
    if (reply.code !== 354) throw replyError("DATA rejected", reply);
    await this.write("message", toDataBlock(message));
    reply = await this.replies.next("message", SMTP_DATA_END_TIMEOUT_MS);
    // Answered, accepted or not, the end of the data ends the transaction.
    this.transactionOpen = false;
    if (reply.code !== 250) throw replyError("Message rejected", reply);
  }

  /** Says goodbye without waiting for the answer and closes the connection. */
  async quit(): Promise<void> {
    if (!this.connected) return;
    this.connected = false;
    await this.transport.write("QUIT\r\n").catch(() => undefined);
    this.transport.close();
  }

  private receive(chunk: string): void {
    if (this.upgrading) {
      this.receivedDuringUpgrade = true;
      return;
    }
    for (const reply of this.parser.feed(chunk)) this.replies.deliver(reply);
    if (this.parser.protocolError !== null) this.drop(this.parser.protocolError);
  }

  /** A reply did not come in time: the conversation is out of step, so the connection is given up. */
  private drop(reason: string): void {
    this.connected = false;
    this.replies.end(reason);
    this.transport.close();
  }

  private assertConnected(): void {
    if (!this.connected) throw new SmtpError("SMTP client is not connected");
  }

  private async ehlo(): Promise<void> {
    const reply = await this.command("EHLO", `EHLO ${SMTP_GREETING_DOMAIN}`);
    if (reply.code !== 250) throw replyError("EHLO rejected", reply);
    this.capabilities = parseCapabilities(reply.lines.slice(1));
  }

  private async upgradeToTls(host: string): Promise<void> {
    if (!this.capabilities.has("STARTTLS")) throw new SmtpError(STARTTLS_NOT_OFFERED);
    if (!this.transport.startTls) {
      throw new SmtpError("STARTTLS requested but the transport does not support TLS upgrade");
    }
    const reply = await this.command("STARTTLS", "STARTTLS");
    if (reply.code !== 220) throw replyError("STARTTLS rejected", reply);
    // Anything after the go-ahead came in the clear and would be read as if it had come over TLS.
    if (this.parser.hasInputAfterLastReply() || this.replies.hasUnclaimed()) {
      throw new SmtpError(DATA_BEFORE_HANDSHAKE);
    }
    this.upgrading = true;
    try {
      await this.transport.startTls(host);
    } finally {
      this.upgrading = false;
    }
    if (this.receivedDuringUpgrade) throw new SmtpError(DATA_BEFORE_HANDSHAKE);
    this.parser = new SmtpReplyParser();
    this.replies.clear();
    this.capabilities = new Map();
  }

  /**
   * Sends one command line and waits for its reply. The line must stay one line
   * and, unless the server took SMTPUTF8 for this transaction, ASCII: nothing is
   * ever cut down to bytes.
   */
  private async command(step: string, line: string, utf8 = false): Promise<SmtpReply> {
    if (COMMAND_BREAKER.test(line)) throw new SmtpError(`${step}: illegal control character in the command`);
    if (!utf8 && !isAscii(line)) throw new SmtpError(`${step}: the command is not ASCII`);
    await this.write(step, `${utf8 ? toUtf8BinaryString(line) : line}\r\n`);
    return this.replies.next(step, SMTP_REPLY_TIMEOUT_MS);
  }

  private async write(step: string, data: string): Promise<void> {
    try {
      await this.transport.write(data);
    } catch (error) {
      throw new SmtpError(
        `${step}: transport error: ${error instanceof Error ? error.message : String(error)}`,
      );
    }
  }
}
