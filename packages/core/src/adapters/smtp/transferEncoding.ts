/** The longest line SMTP carries, without its CRLF (RFC 5322 §2.1.1). */
export const MAX_SMTP_LINE_OCTETS = 998;

const EIGHT_BIT = /[\x80-\xff]/;
const LINE_BREAK = /\r\n|\r|\n/;

export function hasEightBit(text: string): boolean {
  return EIGHT_BIT.test(text);
}

function hasLongLine(lines: readonly string[]): boolean {
  return lines.some((line) => line.length > MAX_SMTP_LINE_OCTETS);
}

/** The header section of a message or part (a binary string with CRLF line ends), or all of it. */
export function headerSection(entity: string): string {
  const end = entity.indexOf("\r\n\r\n");
  return end < 0 ? entity : entity.slice(0, end + 2);
}

/**
 * A message (binary string) made fit for a server: every line ends in CRLF;
 * a part whose lines are longer than 998 octets, or that holds 8-bit bytes
 * when the server does not take them (no 8BITMIME), is re-encoded as
 * quoted-printable (text) or base64 (anything else), walking into multipart
 * bodies; a header line over 998 octets is folded at a space. Parts that
 * already fit are left byte for byte.
 */
export function fitForTransport(message: string, eightBitAllowed: boolean): string {
  return fitEntity(message.split(LINE_BREAK).join("\r\n"), eightBitAllowed);
}

function fitEntity(entity: string, eightBitAllowed: boolean): string {
  const split = entity.indexOf("\r\n\r\n");
  if (split < 0) return foldHeaderLines(entity);
  const headers = foldHeaderLines(entity.slice(0, split));
  const body = entity.slice(split + 4);
  const contentType = headerValue(headers, "content-type") ?? "text/plain";
  const boundary = /^\s*multipart\//i.test(contentType) ? parameter(contentType, "boundary") : null;
  if (boundary !== null) return `${headers}\r\n\r\n${fitMultipartBody(body, boundary, eightBitAllowed)}`;
  const lines = body.split("\r\n");
  const needsEncoding = hasLongLine(lines) || (!eightBitAllowed && hasEightBit(body));
  // An embedded message may only be 7bit or 8bit itself; it is left as it is.
  if (!needsEncoding || /^\s*message\//i.test(contentType)) return `${headers}\r\n\r\n${body}`;
  const asText = /^\s*text\//i.test(contentType);
  const encoded = asText ? quotedPrintable(lines) : base64Lines(body);
  const withoutEncoding = removeHeader(headers, "content-transfer-encoding");
  return `${withoutEncoding}\r\nContent-Transfer-Encoding: ${asText ? "quoted-printable" : "base64"}\r\n\r\n${encoded}`;
}

function fitMultipartBody(body: string, boundary: string, eightBitAllowed: boolean): string {
  const delimiter = `--${boundary}`;
  const lines = body.split("\r\n");
  const out: string[] = [];
  let part: string[] | null = null;
  const flush = (): void => {
    if (part !== null) out.push(fitEntity(part.join("\r\n"), eightBitAllowed));
    part = null;
  };
  for (const line of lines) {
    const trimmed = line.trimEnd();
    if (trimmed === delimiter || trimmed === `${delimiter}--`) {
      flush();
      out.push(line);
      if (trimmed === delimiter) part = [];
    } else if (part !== null) {
      part.push(line);
    } else {
      out.push(line);
    }
  }
  flush();
  return out.join("\r\n");
}

/** The unfolded value of the first header `name`, or undefined. */
function headerValue(headers: string, name: string): string | undefined {
  const unfolded = headers.replace(/\r\n[ \t]/g, " ");
  for (const line of unfolded.split("\r\n")) {
    const colon = line.indexOf(":");
    if (colon > 0 && line.slice(0, colon).trim().toLowerCase() === name) return line.slice(colon + 1).trim();
  }
  return undefined;
}

function parameter(value: string, name: string): string | null {
  const match = new RegExp(`;\\s*${name}\\s*=\\s*(?:"([^"]*)"|([^;\\s]+))`, "i").exec(value);
  return match ? ((match[1] ?? match[2]) as string) : null;
}

function removeHeader(headers: string, name: string): string {
  const kept: string[] = [];
  let dropping = false;
  for (const line of headers.split("\r\n")) {
    if (/^[ \t]/.test(line)) {
      if (!dropping) kept.push(line);
      continue;
    }
    const colon = line.indexOf(":");
    dropping = colon > 0 && line.slice(0, colon).trim().toLowerCase() === name;
    if (!dropping) kept.push(line);
  }
  return kept.join("\r\n");
}

/** Header lines longer than 998 octets, folded before a space where one allows it. */
function foldHeaderLines(headers: string): string {
  if (!hasLongLine(headers.split("\r\n"))) return headers;
  return headers
    .split("\r\n")
    .map((line) => {
      const pieces: string[] = [];
      let rest = line;
      while (rest.length > MAX_SMTP_LINE_OCTETS) {
        const space = rest.lastIndexOf(" ", MAX_SMTP_LINE_OCTETS - 1);
        if (space <= 0) break;
        pieces.push(rest.slice(0, space));
        rest = rest.slice(space);
      }
      pieces.push(rest);
      return pieces.join("\r\n");
    })
    .join("\r\n");
}

/** Quoted-printable (RFC 2045 §6.7) of text lines, soft-broken at 76 characters. */
export function quotedPrintable(lines: readonly string[]): string {
  return lines
    .map((line) => {
      const out: string[] = [];
      let width = 0;
      for (let at = 0; at < line.length; at++) {
        const code = line.charCodeAt(at);
        const last = at === line.length - 1;
        const literal = (code >= 33 && code <= 126 && code !== 61) || ((code === 32 || code === 9) && !last);
        const token = literal ? line.charAt(at) : `=${code.toString(16).toUpperCase().padStart(2, "0")}`;
        if (width + token.length > 75) {
          out.push("=\r\n");
          width = 0;
        }
        out.push(token);
        width += token.length;
      }
      return out.join("");
    })
    .join("\r\n");
}

function base64Lines(body: string): string {
  const encoded = btoa(body);
  const lines: string[] = [];
  for (let at = 0; at < encoded.length; at += 76) lines.push(encoded.slice(at, at + 76));
  return `${lines.join("\r\n")}\r\n`;
}
