import { createLogger } from "../../observability/logger";
import type { LiteralAssembly, ReceivedChunk } from "../../platform/nativeTcpTransport";
import { assembleInPlace } from "./literalInPlace";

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

/** The longest literal a server may announce: larger than any real message or part. */
export const MAX_IMAP_LITERAL_OCTETS = 256 * 1024 * 1024;
/** The longest line (text between CRLFs outside literals) a server may send. */
export const MAX_IMAP_LINE_OCTETS = 64 * 1024 * 1024;

/**
 * The literal of one FETCH item ("BINARY[2]") taken as bytes: its octets go
 * straight to a buffer as they arrive, and the response's text holds an
 * empty literal in its place. A part of megabytes is then never a string
 * that must be joined and turned into bytes again.
 */
export class LiteralCapture {
  /** The literal has begun. */
  begun = false;
  /** The literal's octets, once its last one came; null until then. */
  content: Promise<Uint8Array> | null = null;
  constructor(readonly item: string) {}
}

/** Makes the assembly of a captured literal of `size` octets. */
export type LiteralAssembler = (size: number) => LiteralAssembly;

interface Capturing {
  capture: LiteralCapture;
  assembly: LiteralAssembly;
}

const UNTAGGED_FETCH = /^\* \d+ FETCH /i;

/** Whether the text before a literal's marker ends with `item` as a FETCH item name. */
function namesItem(beforeMarker: string, item: string): boolean {
  const name = (beforeMarker.endsWith("~") ? beforeMarker.slice(0, -1) : beforeMarker).trimEnd();
  if (!name.toUpperCase().endsWith(item)) return false;
  const before = name[name.length - item.length - 1];
  return before === " " || before === "(";
}

/** Untagged status responses carry text, never a literal. */
const TEXT_ONLY_UNTAGGED = new Set(["OK", "NO", "BAD", "BYE", "PREAUTH"]);

/** The size in a "{N}" or "{N+}" marker that ends `line`, or null. */
function literalMarkerAt(line: string): { size: string; index: number } | null {
  if (!line.endsWith("}")) return null;
  const open = line.lastIndexOf("{");
  if (open < 0) return null;
  const size = line.slice(open + 1, line.endsWith("+}") ? -2 : -1);
  return /^\d+$/.test(size) ? { size, index: open } : null;
}

/** Whether a response that begins with `line` may announce a literal: only untagged data may. */
function mayHoldLiteral(line: string): boolean {
  if (!line.startsWith("* ")) return false;
  const word = splitWord(line.slice(2))[0].toUpperCase();
  return !TEXT_ONLY_UNTAGGED.has(word);
}

/**
 * Frames a server's byte stream (a binary string) into responses. A literal
 * stays as it came, "{N}", CRLF and its N octets, inside one logical line, so
 * the readers below take it as one value by its length whatever it holds.
 * Status lines (tagged, continuation, untagged OK/NO/BAD/BYE/PREAUTH) carry
 * text, so a "{N}" ending one is no literal. Work is linear in the input, and
 * a line or literal past its limit fails the stream instead of growing.
 */
export class ImapLineParser {
  /** Swapped by the client while it waits for a greeting, a continuation or IDLE. */
  onResponse: ImapResponseCallback;
  /** The stream broke a limit: nothing more is read from it. */
  onProtocolError: (message: string) => void = () => undefined;
  /** The current line's pieces, without line ends. */
  private lineParts: string[] = [];
  private lineLength = 0;
  /** The received line ended in CR: a CRLF may be split across chunks. */
  private endsInCr = false;
  private literalOwed = 0;
  /** The response so far: its lines (each with its literal marker) and literals. */
  private responseParts: string[] = [];
  private responseLength = 0;
  private failed = false;
  /** The item whose next literal is wanted as bytes. */
  private capture: LiteralCapture | null = null;
  /** The captured literal being filled. */
  private capturing: Capturing | null = null;

  constructor(
    onResponse: ImapResponseCallback,
    private readonly assemble: LiteralAssembler = assembleInPlace,
  ) {
    this.onResponse = onResponse;
  }

  /** Literal octets still owed by the server: 0 between responses. */
  get pendingLiteralRemaining(): number {
    return this.literalOwed;
  }

  /**
   * Takes the next literal of `item` ("BINARY[2]") in an untagged FETCH as
   * bytes, until `releaseCapture`; one item at a time. A literal begun is
   * filled to its end even when released meanwhile.
   */
  captureLiteral(item: string): LiteralCapture {
    this.capture = new LiteralCapture(item.toUpperCase());
    return this.capture;
  }

  releaseCapture(capture: LiteralCapture): void {
    if (this.capture === capture) this.capture = null;
  }

  /** The stream ended: a captured literal still owed octets will never have them. */
  abandonLiteral(): void {
    this.capturing?.assembly.abandon();
    this.capturing = null;
  }

  /** Received bytes: handed whole to a captured literal when they all belong to it. */
  feedChunk(chunk: ReceivedChunk): void {
    const capturing = this.capturing;
    if (capturing && !this.failed && chunk.length <= this.literalOwed) {
      capturing.assembly.appendChunk(chunk);
      this.literalOwed -= chunk.length;
      if (this.literalOwed === 0) this.endCapture(capturing);
      return;
    }
    this.feed(chunk.text());
  }

  feed(chunk: string): void {
    let offset = 0;
    while (offset < chunk.length && !this.failed) {
      if (this.literalOwed > 0) {
        const take = Math.min(this.literalOwed, chunk.length - offset);
        const capturing = this.capturing;
        if (capturing) {
          capturing.assembly.appendBinary(chunk, offset, offset + take);
        } else {
          // Straight into the response: the literal is copied once, when the response is whole.
          this.addToResponse(chunk.slice(offset, offset + take));
        }
        offset += take;
        this.literalOwed -= take;
        if (this.literalOwed === 0 && capturing) this.endCapture(capturing);
        continue;
      }
      if (this.endsInCr && chunk[offset] === "\n") {
        offset += 1;
        this.endLine(1);
        continue;
      }
      const end = chunk.indexOf("\r\n", offset);
      const piece = chunk.slice(offset, end < 0 ? chunk.length : end);
      this.lineParts.push(piece);
      this.lineLength += piece.length;
      if (end < 0) {
        this.endsInCr = piece.endsWith("\r");
        if (this.lineLength > MAX_IMAP_LINE_OCTETS + 1) {
          this.fail(`a line of more than ${MAX_IMAP_LINE_OCTETS} octets without CRLF`);
        }
        return;
      }
      offset = end + 2;
      this.endLine(0);
    }
  }

  /** The line in progress is complete; `trailingCr` characters of it are its CR. */
  private endLine(trailingCr: number): void {
    let line = this.lineParts.length === 1 ? (this.lineParts[0] as string) : this.lineParts.join("");
    if (trailingCr > 0) line = line.slice(0, -trailingCr);
    this.lineParts = [];
    this.lineLength = 0;
    this.endsInCr = false;
    if (line.length > MAX_IMAP_LINE_OCTETS) {
      this.fail(`a line of ${line.length} octets (limit ${MAX_IMAP_LINE_OCTETS})`);
      return;
    }
    const startsResponse = this.responseParts.length === 0;
    const marker = literalMarkerAt(line);
    if (marker && (!startsResponse || mayHoldLiteral(line))) {
      const size = Number(marker.size);
      if (marker.size.length > 12 || size > MAX_IMAP_LITERAL_OCTETS) {
        this.fail(`a literal of ${marker.size} octets (limit ${MAX_IMAP_LITERAL_OCTETS})`);
        return;
      }
      this.literalOwed = size;
      if (this.capturesLiteralOf(line, marker.index, startsResponse)) {
        this.addToResponse(`${line.slice(0, marker.index)}{0}\r\n`);
        const capture = this.capture as LiteralCapture;
        capture.begun = true;
        if (size > 0) this.capturing = { capture, assembly: this.assemble(size) };
        else capture.content = Promise.resolve(new Uint8Array(0));
      } else {
        this.addToResponse(`${line}\r\n`);
      }
      return;
    }
    this.addToResponse(line);
    if (this.failed) return;
    const parts = this.responseParts;
    this.responseParts = [];
    this.responseLength = 0;
    // A literal's content may end in white space that is part of the value.
    this.emit(parts.length === 1 ? (parts[0] as string).trim() : parts.join("").trimStart());
  }

  /** Whether the literal whose marker `line` holds at `markerAt` is the one to capture. */
  private capturesLiteralOf(line: string, markerAt: number, startsResponse: boolean): boolean {
    const capture = this.capture;
    if (!capture || capture.begun) return false;
    const first = startsResponse ? line : (this.responseParts[0] as string);
    return UNTAGGED_FETCH.test(first) && namesItem(line.slice(0, markerAt), capture.item);
  }

  /** The captured literal has all its octets. */
  private endCapture({ capture, assembly }: Capturing): void {
    this.capturing = null;
    capture.content = assembly.finish();
    // The session reads it only once its command succeeded; left unread, a failure must not surface unhandled.
    capture.content.catch(() => undefined);
  }

  private addToResponse(text: string): void {
    this.responseParts.push(text);
    this.responseLength += text.length;
    // Many literals in one response are bounded as one literal would be.
    if (this.responseLength > MAX_IMAP_LITERAL_OCTETS + MAX_IMAP_LINE_OCTETS) {
      this.fail(`a response of more than ${MAX_IMAP_LITERAL_OCTETS + MAX_IMAP_LINE_OCTETS} octets`);
    }
  }

  private fail(what: string): void {
    this.failed = true;
    this.lineParts = [];
    this.responseParts = [];
    this.literalOwed = 0;
    this.abandonLiteral();
    this.onProtocolError(`IMAP protocol error: the server sent ${what}`);
  }

  private emit(line: string): void {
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
    const [value, next] = readQuoted(text, 0);
    delimiter = value;
    text = text.slice(next).trimStart();
  } else if (/^NIL(\s|$)/i.test(text)) {
    delimiter = "";
    text = text.slice(3).trimStart();
  }
  // Escapes are undone, or a name holding a quote could never be selected again.
  const name = text.startsWith('"') ? readQuoted(text, 0)[0] : (readLiteralAt(text, 0)?.[0] ?? text);
  return { flags, delimiter, name };
}

/** Upper-cased FETCH item name to its raw value (parentheses kept, quotes removed). */
export type FetchFields = Record<string, string>;

const FETCH_PREFIX = /^\d+ FETCH \(/i;

/**
 * The items of a FETCH response ("5 FETCH (…)", or the items alone). Every
 * step moves forward, so no input can make the scan loop.
 */
export function parseFetchFields(input: string): FetchFields {
  const prefix = FETCH_PREFIX.exec(input);
  return parseFetchItems(prefix ? insideGroup(input, prefix[0].length) : input);
}

/**
 * The items of an untagged FETCH response, as `parseFetchFields` reads its
 * whole text, taken from the response's own text: neither the response nor
 * the message it may carry is copied to read it.
 */
export function parseFetchResponse(response: ImapResponse): FetchFields {
  if (/^\d+$/.test(response.command) && /^FETCH \(/i.test(response.rest)) {
    return parseFetchItems(insideGroup(response.rest, "FETCH (".length));
  }
  return parseFetchFields(`${response.command} ${response.rest}`);
}

/** The text from `from`, just after a group's "(", to the end, without the ")" that closes it there. */
function insideGroup(text: string, from: number): string {
  return text.slice(from, text.endsWith(")") ? -1 : undefined);
}

function parseFetchItems(text: string): FetchFields {
  const fields = new Map<string, string>();
  let at = 0;
  while (at < text.length) {
    while (text[at] === " ") at++;
    if (at >= text.length) break;
    const keyEnd = fetchKeyEnd(text, at);
    const key = text.slice(at, keyEnd).toUpperCase();
    at = keyEnd + 1;
    const isSection = key.endsWith("]");
    // A section the server has no content for (NIL: the message was expunged behind the client) is left out.
    const absent = isSection && isNilAt(text, at);
    const [value, next] = readFetchValue(text, at, isSection);
    if (!absent) fields.set(key, value);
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
  const first = text[at];
  // A literal8 ("~{N}", RFC 3516) holds octets as a literal does.
  if (first === "~" && text[at + 1] === "{") return readFetchValue(text, at + 1, isSection);
  if (isSection && first !== '"' && first !== "{" && !isNilAt(text, at)) {
    // Not a string: a server that wrote a section's content bare. It runs to
    // the end, as BODY sections come last.
    return [text.slice(at), text.length];
  }
  if (first === "(") {
    const end = matchingParen(text, at);
    return [text.slice(at, end), end];
  }
  if (first === '"') return readQuoted(text, at);
  if (first === "{") {
    const literal = readLiteralAt(text, at);
    if (literal) return literal;
    const close = text.indexOf("}", at);
    if (close < 0) return [text.slice(at), text.length];
    return ["", close + 1];
  }
  if (isNilAt(text, at)) return ["", at + 3];
  const space = text.indexOf(" ", at);
  const end = space < 0 ? text.length : space;
  return [text.slice(at, end), end];
}

/**
 * The literal ("{N}", CRLF, N octets) opening at `at`: its content and the
 * position after it; null when no literal starts there. Without the CRLF the
 * content follows the brace (text written by hand); a size running past the
 * text takes the rest.
 */
export function readLiteralAt(text: string, at: number): [string, number] | null {
  const close = text.indexOf("}", at);
  if (close < 0 || close - at > 13 || !/^\d+$/.test(text.slice(at + 1, close))) return null;
  const start = text.startsWith("\r\n", close + 1) ? close + 3 : close + 1;
  const end = Math.min(text.length, start + Number(text.slice(at + 1, close)));
  return [text.slice(start, end), end];
}

function isNilAt(text: string, at: number): boolean {
  const end = at + 3;
  return (
    text.slice(at, end).toUpperCase() === "NIL" &&
    (end === text.length || text[end] === " " || text[end] === ")")
  );
}

/**
 * The quoted string opening at `at`, escapes undone, and the position after
 * its closing quote. Unterminated, it takes the rest of the text. Jumps from
 * one quote or backslash to the next, so a long literal costs one pass.
 */
export function readQuoted(text: string, at: number): [string, number] {
  const parts: string[] = [];
  let from = at + 1;
  let nextQuote = text.indexOf('"', from);
  let nextEscape = text.indexOf("\\", from);
  for (;;) {
    if (nextQuote < 0) {
      parts.push(text.slice(from));
      return [parts.join(""), text.length];
    }
    if (nextEscape < 0 || nextQuote < nextEscape) {
      parts.push(text.slice(from, nextQuote));
      return [parts.join(""), nextQuote + 1];
    }
    parts.push(text.slice(from, nextEscape), text.charAt(nextEscape + 1));
    from = nextEscape + 2;
    if (nextQuote < from) nextQuote = text.indexOf('"', from);
    nextEscape = text.indexOf("\\", from);
  }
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
    else if (c === "{") {
      // A literal's content is not the group's syntax, whatever it holds.
      const literal = readLiteralAt(text, at);
      if (literal) at = literal[1] - 1;
    } else if (c === "(") depth++;
    else if (c === ")" && --depth === 0) return at + 1;
  }
  return text.length;
}

/**
 * The numbers of a SEARCH answer ("1 5 9 …"), in order; words that are not
 * numbers are skipped. One pass over the text: a million UIDs cost
 * milliseconds, not a split into a million strings.
 */
export function parseSearchNumbers(text: string): number[] {
  const numbers: number[] = [];
  let value = 0;
  let digits = 0;
  let clean = true;
  for (let at = 0; at <= text.length; at++) {
    const code = at < text.length ? text.charCodeAt(at) : 32;
    if (code >= 48 && code <= 57) {
      value = value * 10 + (code - 48);
      digits++;
    } else if (code === 32 || code === 9) {
      if (digits > 0 && clean) numbers.push(value);
      value = 0;
      digits = 0;
      clean = true;
    } else {
      clean = false;
    }
  }
  return numbers;
}

/**
 * An ESEARCH answer (RFC 4731) to "RETURN (ALL)": the tag it answers, and
 * the UIDs its ALL names, ascending; none when it names no ALL (no match).
 * A range may be written either way round ("9:5").
 */
export function parseEsearchAll(text: string): { tag: string | null; uids: number[] } {
  const tag = /^\s*\(TAG\s+"([^"]*)"\)/i.exec(text)?.[1] ?? null;
  const set = /\bALL\s+([\d:,]+)/i.exec(text)?.[1] ?? "";
  const uids: number[] = [];
  for (const item of set.split(",")) {
    const range = /^(\d+)(?::(\d+))?$/.exec(item);
    if (!range) continue;
    const [first, last] = [Number(range[1]), Number(range[2] ?? range[1])];
    pushUidRange(uids, Math.min(first, last), Math.max(first, last));
  }
  uids.sort((a, b) => a - b);
  return { tag, uids };
}

/** A single range larger than this is a server fault, not a set of messages. */
export const MAX_UID_RANGE_SPAN = 1_000_000;

/** Appends from…to to `uids`, unless the range is too large to be a set of messages. */
function pushUidRange(uids: number[], from: number, to: number): void {
  if (to - from > MAX_UID_RANGE_SPAN) {
    log.warn("dropping oversized uid-set range", { from, to, span: to - from, cap: MAX_UID_RANGE_SPAN });
    return;
  }
  for (let uid = from; uid <= to; uid++) uids.push(uid);
}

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
      pushUidRange(uids, Number(range[1]), Number(range[2]));
    } else if (/^\d+$/.test(item.trim())) {
      uids.push(Number(item.trim()));
    }
  }
  return uids;
}
