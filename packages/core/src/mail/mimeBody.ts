import PostalMime from "postal-mime";

import { binaryToBytes, bytesToBinary, writeBinary } from "../utils/binaryString";

export interface MimeBodies {
  html?: string;
  text?: string;
}

const TOKEN = "[!#$%&'*+.^_`|~0-9A-Za-z-]+";
/** A Content-Type header with its folded lines: the media type before any ";". */
const CONTENT_TYPE = /^(content-type[ \t]*:)([^;\r\n]*(?:\r?\n[ \t][^;\r\n]*)*)/gim;
const MEDIA_TYPE = new RegExp(`^${TOKEN}/${TOKEN}$`);

function isMediaType(text: string): boolean {
  return MEDIA_TYPE.test(text.replace(/\([^()]*\)/g, "").replace(/\s+/g, ""));
}

/**
 * A Content-Type whose media type is missing or cannot be read ("text" with
 * no subtype, say) means text/plain (RFC 2045 §5.2), its parameters kept, so
 * such a body is shown instead of being taken for an attachment.
 */
function withReadableContentTypes(raw: string): string {
  if (!hasUnreadableContentType(raw)) return raw;
  return raw.replace(CONTENT_TYPE, (header, name: string, mediaType: string) =>
    isMediaType(mediaType) ? header : `${name} text/plain`,
  );
}

/** Looked for first: nearly every message reads as it is, and a replace would copy it whole. */
function hasUnreadableContentType(raw: string): boolean {
  for (const [, , mediaType] of raw.matchAll(CONTENT_TYPE))
    if (!isMediaType(mediaType as string)) return true;
  return false;
}

/**
 * An address field of a header block with its folded lines and its line break:
 * lines end at LF or CRLF only, as the parser reads them (a lone CR is no break).
 */
const ADDRESS_FIELD =
  /(?<![^\n])(?:from|sender|to|cc|bcc|reply-to|delivered-to|return-path)[ \t]*:[^\r\n]*(?:\r?\n[ \t][^\r\n]*)*(?:\r?\n|(?![\s\S]))/gi;
/** The line break that ends a header block's last line, before the empty line. */
const HEADER_END = /(\r?\n)\r?\n/;

/** A message as two pieces: its own header, and where in `rest` the text after that header starts. */
interface SplitMessage {
  header: string;
  rest: string;
  restFrom: number;
}

/**
 * The message without the address fields of its own header: the parser would
 * read each into addresses, and only the bodies are taken from it (the
 * envelope comes from the header fetch). Parts keep their headers. Left in
 * two pieces, so the bytes are written from them without joining them first.
 */
function withoutAddressFields(raw: string): SplitMessage {
  if (/^\r?\n/.test(raw)) return { header: "", rest: raw, restFrom: 0 };
  const blank = HEADER_END.exec(raw);
  const end = blank ? blank.index + (blank[1] as string).length : raw.length;
  return { header: raw.slice(0, end).replace(ADDRESS_FIELD, ""), rest: raw, restFrom: end };
}

/** What the parser is given: readable content types, no address fields to read. */
const forBodies = (raw: string) => withoutAddressFields(withReadableContentTypes(raw));

const joined = ({ header, rest, restFrom }: SplitMessage) => header + rest.slice(restFrom);

function mended(rfc822: string | Uint8Array | ArrayBuffer): string | Uint8Array | ArrayBuffer {
  if (typeof rfc822 === "string") return joined(forBodies(rfc822));
  const bytes = rfc822 instanceof Uint8Array ? rfc822 : new Uint8Array(rfc822);
  // Header lines are ASCII: one character per byte finds them without decoding the body.
  const binary = bytesToBinary(bytes);
  const fixed = joined(forBodies(binary));
  if (fixed === binary) return rfc822;
  return binaryToBytes(fixed);
}

async function parseMended(rfc822: string | Uint8Array | ArrayBuffer): Promise<MimeBodies> {
  const parsed = await PostalMime.parse(rfc822, { attachmentEncoding: "arraybuffer" });
  return {
    ...(parsed.html !== undefined && { html: parsed.html }),
    ...(parsed.text !== undefined && { text: parsed.text }),
  };
}

/**
 * The HTML and plain-text bodies of a raw message. Text input is read as
 * UTF-8: a byte-per-character string from a socket goes to `parseMimeBinary`.
 */
export function parseMimeBody(rfc822: string | Uint8Array | ArrayBuffer): Promise<MimeBodies> {
  return parseMended(mended(rfc822));
}

/** Reads the bodies of a binary-string message somewhere other than the calling thread. */
export type MimeBinaryReader = (binary: string) => Promise<MimeBodies>;

let binaryReader: MimeBinaryReader | null = null;

/** Where `parseMimeBinary` reads messages from now on; null reads them on the calling thread. */
export function registerMimeBinaryReader(reader: MimeBinaryReader | null): void {
  binaryReader = reader;
}

/**
 * The bodies of a raw message held as a binary string (one character per
 * byte, as read from a socket), by the registered reader if there is one.
 */
export function parseMimeBinary(binary: string): Promise<MimeBodies> {
  return binaryReader ? binaryReader(binary) : parseMimeBinaryHere(binary);
}

/**
 * As `parseMimeBinary`, on this thread: mended as text, then turned into
 * bytes once, straight from the pieces of the message.
 */
export function parseMimeBinaryHere(binary: string): Promise<MimeBodies> {
  const { header, rest, restFrom } = forBodies(binary);
  const bytes = new Uint8Array(header.length + rest.length - restFrom);
  writeBinary(bytes, 0, header);
  writeBinary(bytes, header.length, rest, restFrom);
  return parseMended(bytes);
}
