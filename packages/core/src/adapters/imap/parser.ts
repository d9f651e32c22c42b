import { createLogger } from "../../observability/logger";

const log = createLogger("corvanta.imap");

/**
 * One server response. `tag` is "*" (untagged), "+" (continuation request) or
 * the command's tag; `command` is the first word after the tag, upper-cased
 * ("* 5 EXISTS" has command "5" and rest "EXISTS"); `rest` is the text after it.
 */
export interface ImapResponse {
  tag: string;
  command: string;
  rest: string;
  raw: string;
}

export type ImapResponseCallback = (response: ImapResponse) => void;

const LITERAL_MARKER = /\{(\d+)\}$/;

/**
 * Frames a server's byte stream (a binary string) into responses. A literal's
 * content is spliced into its line in place of the "{N}" marker, so a response
 * holding literals arrives as one logical line.
 */
export class ImapLineParser {
  /** Swapped by the client while it waits for a greeting, a continuation or IDLE. */
  onResponse: ImapResponseCallback;
  private buffer = "";
  /** Where the next CRLF search starts, so a long line arriving in pieces is scanned once. */
  private searchFrom = 0;
  private literalOwed = 0;
  private literalParts: string[] = [];
  private pendingLine = "";

  constructor(onResponse: ImapResponseCallback) {
    this.onResponse = onResponse;
  }

  /** Literal octets still owed by the server: 0 between responses. */
  get pendingLiteralRemaining(): number {
    return this.literalOwed;
  }

  feed(chunk: string): void {
    this.buffer = this.buffer === "" ? chunk : this.buffer + chunk;
    let offset = 0;
    while (offset < this.buffer.length) {
      if (this.literalOwed > 0) {
        const take = Math.min(this.literalOwed, this.buffer.length - offset);
        this.literalParts.push(this.buffer.slice(offset, offset + take));
        offset += take;
        this.literalOwed -= take;
        if (this.literalOwed === 0) {
          this.pendingLine += this.literalParts.join("");
          this.literalParts = [];
        }
        this.searchFrom = offset;
        continue;
      }
      const end = this.buffer.indexOf("\r\n", Math.max(offset, this.searchFrom));
      if (end < 0) {
        // Keep the CR that may be the first half of a CRLF in the next chunk.
        this.searchFrom = Math.max(offset, this.buffer.length - 1);
        break;
      }
      const line = this.pendingLine + this.buffer.slice(offset, end);
      this.pendingLine = "";
      offset = end + 2;
      this.searchFrom = offset;
      const marker = LITERAL_MARKER.exec(line);
      if (marker) {
        this.literalOwed = Number(marker[1]);
        this.pendingLine = line.slice(0, marker.index);
        continue;
      }
      this.emit(line);
    }
    this.buffer = this.buffer.slice(offset);
    this.searchFrom = Math.max(0, this.searchFrom - offset);
  }

  private emit(received: string): void {
    const line = received.trim();
    if (line === "") return;
    if (line === "+" || line.startsWith("+ ")) {
      this.onResponse({ tag: "+", command: "", rest: line.slice(2), raw: line });
      return;
    }
    if (line.startsWith("* ")) {
      const text = line.slice(2);
      const [word, after] = splitWord(text);
      const command = word.toUpperCase();
      this.onResponse({ tag: "*", command, rest: command === "VANISHED" ? text : after, raw: line });
      return;
    }
    const space = line.indexOf(" ");
    if (space < 0) return;
    const [word, after] = splitWord(line.slice(space + 1));
    this.onResponse({ tag: line.slice(0, space), command: word.toUpperCase(), rest: after, raw: line });
  }
}

function splitWord(text: string): [string, string] {
  const space = text.indexOf(" ");
  return space < 0 ? [text, ""] : [text.slice(0, space), text.slice(space + 1)];
}

/** The flags of the first parenthesised group; none gives an empty list. */
export function parseFlags(text: string): string[] {
  const open = text.indexOf("(");
  if (open < 0) return [];
  const close = text.indexOf(")", open);
  const inner = text.slice(open + 1, close < 0 ? undefined : close);
  return inner.split(/\s+/).filter((flag) => flag !== "");
}

export interface ListEntry {
  flags: string[];
  delimiter: string;
  name: string;
}

/** The rest of an untagged LIST: flags, hierarchy delimiter and (still encoded) name. */
export function parseListResponse(rest: string): ListEntry {
  let text = rest.trim();
  let flags: string[] = [];
  if (text.startsWith("(")) {
    const close = text.indexOf(")");
    flags = parseFlags(text);
    text = close < 0 ? "" : text.slice(close + 1).trimStart();
  }
  let delimiter = "/";
  if (text.startsWith('"')) {
    const close = text.indexOf('"', 1);
    delimiter = close < 0 ? text.slice(1) : text.slice(1, close);
    text = close < 0 ? "" : text.slice(close + 1).trimStart();
  } else if (/^NIL(\s|$)/i.test(text)) {
    delimiter = "";
    text = text.slice(3).trimStart();
  }
  // Escapes are undone, or a name holding a quote could never be selected again.
  const quoted = text.startsWith('"') && text.lastIndexOf('"') > 0;
  const name = quoted ? text.slice(1, text.lastIndexOf('"')).replace(/\\(["\\])/g, "$1") : text;
  return { flags, delimiter, name };
}

/** Upper-cased FETCH item name to its raw value (parentheses kept, quotes removed). */
export type FetchFields = Record<string, string>;

const FETCH_PREFIX = /^\d+ FETCH \(/i;

/**
 * The items of a FETCH response. Every step moves forward, so no input can
 * make the scan loop.
 */
export function parseFetchFields(input: string): FetchFields {
  let text = input;
  if (FETCH_PREFIX.test(text)) {
    text = text.replace(FETCH_PREFIX, "");
    if (text.endsWith(")")) text = text.slice(0, -1);
  }
  const fields = new Map<string, string>();
  let at = 0;
  while (at < text.length) {
    while (text[at] === " ") at++;
    if (at >= text.length) break;
    const keyEnd = fetchKeyEnd(text, at);
    const key = text.slice(at, keyEnd).toUpperCase();
    at = keyEnd + 1;
    const [value, next] = readFetchValue(text, at, key.endsWith("]"));
    fields.set(key, value);
    at = next;
  }
  return Object.fromEntries(fields);
}

/** Where a key ends: at the next space, or past the "]" matching its first "[". */
function fetchKeyEnd(text: string, from: number): number {
  let at = from;
  while (at < text.length && text[at] !== " " && text[at] !== "[") at++;
  if (text[at] !== "[") return at;
  let depth = 0;
  for (; at < text.length; at++) {
    if (text[at] === "[") depth++;
    else if (text[at] === "]" && --depth === 0) return at + 1;
  }
  return text.length;
}

/** A value starting at `at` and the position after it. */
function readFetchValue(text: string, at: number, isSection: boolean): [string, number] {
  if (isSection) {
    // A section's literal was spliced in without its marker, so its content may
    // start with any character: only a bare NIL or empty string stands for nothing.
    const rest = text.slice(at);
    return [rest === "NIL" || rest === '""' ? "" : rest, text.length];
  }
  const first = text[at];
  if (first === "(") {
    const end = matchingParen(text, at);
    return [text.slice(at, end), end];
  }
  if (first === '"') {
    const close = text.indexOf('"', at + 1);
    if (close < 0) return [text.slice(at + 1), text.length];
    return [text.slice(at + 1, close), close + 1];
  }
  if (first === "{") {
    const close = text.indexOf("}", at);
    if (close < 0) return [text.slice(at), text.length];
    const size = text.slice(at + 1, close);
    if (!/^\d+$/.test(size)) return ["", close + 1];
    const start = close + 1;
    return [text.slice(start, start + Number(size)), start + Number(size)];
  }
  if (text.slice(at, at + 3).toUpperCase() === "NIL" && (at + 3 === text.length || text[at + 3] === " ")) {
    return ["", at + 3];
  }
  const space = text.indexOf(" ", at);
  const end = space < 0 ? text.length : space;
  return [text.slice(at, end), end];
}

/** The position after the ")" that closes the group opened at `open`, or the end of the text. */
function matchingParen(text: string, open: number): number {
  let depth = 0;
  let quoted = false;
  for (let at = open; at < text.length; at++) {
    const c = text[at];
    if (quoted) {
      if (c === "\\") at++;
      else if (c === '"') quoted = false;
    } else if (c === '"') quoted = true;
    else if (c === "(") depth++;
    else if (c === ")" && --depth === 0) return at + 1;
  }
  return text.length;
}

/** A single range larger than this is a server fault, not a set of messages. */
export const MAX_UID_RANGE_SPAN = 1_000_000;

/** The UIDs of a VANISHED response (with or without "(EARLIER)"), ranges expanded. */
export function parseVanishedUids(text: string): number[] {
  const set = text
    .trim()
    .replace(/^VANISHED\s*/i, "")
    .replace(/^\(EARLIER\)\s*/i, "")
    .trim();
  const uids: number[] = [];
  for (const item of set.split(",")) {
    const range = /^(\d+):(\d+)$/.exec(item.trim());
    if (range) {
      const from = Number(range[1]);
      const to = Number(range[2]);
      if (to - from > MAX_UID_RANGE_SPAN) {
        log.warn("dropping oversized uid-set range", { from, to, span: to - from, cap: MAX_UID_RANGE_SPAN });
        continue;
      }
      for (let uid = from; uid <= to; uid++) uids.push(uid);
    } else if (/^\d+$/.test(item.trim())) {
      uids.push(Number(item.trim()));
    }
  }
  return uids;
}
