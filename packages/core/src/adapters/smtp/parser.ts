/** One server reply: its three-digit code and the text of each of its lines. */
export interface SmtpReply {
  code: number;
  lines: string[];
}

/** The longest reply line taken (RFC 5321 allows 512 octets; servers stay far below this). */
export const MAX_SMTP_REPLY_LINE_OCTETS = 64 * 1024;
/** The most octets one multi-line reply may hold. */
export const MAX_SMTP_REPLY_OCTETS = 1024 * 1024;

const REPLY_CODE = /^\d{3}$/;

/**
 * Frames server replies out of received bytes (RFC 5321 §4.2): "250-" lines
 * continue a reply, a line with any other separator ends it. Each chunk is
 * scanned once; a line or reply past its limit stops the framing with
 * `protocolError` set, as the server is not speaking SMTP.
 */
export class SmtpReplyParser {
  /** Why the framing stopped, once a limit was broken. */
  protocolError: string | null = null;
  /** The line in progress: the text after the last CRLF. */
  private partial = "";
  private current: SmtpReply | undefined;
  private currentLength = 0;
  /** Characters of whole lines taken in since the last reply was completed. */
  private linesSinceReply = 0;

  /** Takes in a chunk and returns the replies it completed, in order. */
  feed(chunk: string): SmtpReply[] {
    const replies: SmtpReply[] = [];
    if (this.protocolError !== null) return replies;
    // Only the carried-over CR can join this chunk's first byte into a CRLF.
    const carried = this.partial.endsWith("\r") ? 1 : 0;
    let text = this.partial + chunk;
    let start = 0;
    for (
      let end = text.indexOf("\r\n", this.partial.length - carried);
      end !== -1;
      end = text.indexOf("\r\n", start)
    ) {
      const line = text.slice(start, end);
      start = end + 2;
      if (line.length > MAX_SMTP_REPLY_LINE_OCTETS)
        return this.fail(
          replies,
          `a reply line of ${line.length} octets (limit ${MAX_SMTP_REPLY_LINE_OCTETS})`,
        );
      this.linesSinceReply += line.length + 2;
      const reply = this.takeLine(line);
      if (this.currentLength > MAX_SMTP_REPLY_OCTETS)
        return this.fail(replies, `a reply of more than ${MAX_SMTP_REPLY_OCTETS} octets`);
      if (reply) replies.push(reply);
    }
    text = text.slice(start);
    if (text.length > MAX_SMTP_REPLY_LINE_OCTETS + 1)
      return this.fail(
        replies,
        `a reply line of more than ${MAX_SMTP_REPLY_LINE_OCTETS} octets without CRLF`,
      );
    this.partial = text;
    return replies;
  }

  /**
   * Whether anything arrived after the last complete reply: a partial line,
   * a reply in progress, or lines that were dropped. After the reply that
   * allows a TLS upgrade, nothing may follow it in the clear.
   */
  hasInputAfterLastReply(): boolean {
    return this.partial.length > 0 || this.linesSinceReply > 0;
  }

  private fail(replies: SmtpReply[], what: string): SmtpReply[] {
    this.protocolError = `protocol error: the server sent ${what}`;
    this.partial = "";
    this.current = undefined;
    return replies;
  }

  private takeLine(line: string): SmtpReply | undefined {
    const codeText = line.slice(0, 3);
    if (!REPLY_CODE.test(codeText)) return undefined;
    const code = Number(codeText);
    // A line with another code abandons the reply in progress.
    if (this.current?.code !== code) {
      this.current = { code, lines: [] };
      this.currentLength = 0;
    }
    this.current.lines.push(line.slice(4));
    this.currentLength += line.length;
    if (line.charAt(3) === "-") return undefined;
    const reply = this.current;
    this.current = undefined;
    this.currentLength = 0;
    this.linesSinceReply = 0;
    return reply;
  }
}
