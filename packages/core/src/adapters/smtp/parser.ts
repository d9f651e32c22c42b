/** One server reply: its three-digit code and the text of each of its lines. */
export interface SmtpReply {
  code: number;
  lines: string[];
}

const REPLY_CODE = /^\d{3}$/;

/**
 * Frames server replies out of received bytes (RFC 5321 §4.2): "250-" lines
 * continue a reply, a line with any other separator ends it.
 */
export class SmtpReplyParser {
  private buffer = "";
  private current: SmtpReply | undefined;
  /** Characters of whole lines taken in since the last reply was completed. */
  private linesSinceReply = 0;

  /** Takes in a chunk and returns the replies it completed, in order. */
  feed(chunk: string): SmtpReply[] {
    this.buffer += chunk;
    const replies: SmtpReply[] = [];
    let start = 0;
    for (let end = this.buffer.indexOf("\r\n"); end !== -1; end = this.buffer.indexOf("\r\n", start)) {
      const line = this.buffer.slice(start, end);
      start = end + 2;
      this.linesSinceReply += line.length + 2;
      const reply = this.takeLine(line);
      if (reply) replies.push(reply);
    }
    this.buffer = this.buffer.slice(start);
    return replies;
  }

  /**
   * Whether anything arrived after the last complete reply: a partial line,
   * a reply in progress, or lines that were dropped. After the reply that
   * allows a TLS upgrade, nothing may follow it in the clear.
   */
  hasInputAfterLastReply(): boolean {
    return this.buffer.length > 0 || this.linesSinceReply > 0;
  }

  private takeLine(line: string): SmtpReply | undefined {
    const codeText = line.slice(0, 3);
    if (!REPLY_CODE.test(codeText)) return undefined;
    const code = Number(codeText);
    // A line with another code abandons the reply in progress.
    if (this.current?.code !== code) this.current = { code, lines: [] };
    this.current.lines.push(line.slice(4));
    if (line.charAt(3) === "-") return undefined;
    const reply = this.current;
    this.current = undefined;
    this.linesSinceReply = 0;
    return reply;
  }
}
