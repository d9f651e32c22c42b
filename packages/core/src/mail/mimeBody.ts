import PostalMime from "postal-mime";

import { binaryToBytes } from "../utils/binaryString";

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
  return raw.replace(CONTENT_TYPE, (header, name: string, mediaType: string) =>
    isMediaType(mediaType) ? header : `${name} text/plain`,
  );
}

function binaryString(bytes: Uint8Array): string {
  let text = "";
  for (let start = 0; start < bytes.length; start += 0x8000) {
    text += String.fromCharCode(...bytes.subarray(start, start + 0x8000));
  }
  return text;
}

function mended(rfc822: string | Uint8Array | ArrayBuffer): string | Uint8Array | ArrayBuffer {
  if (typeof rfc822 === "string") return withReadableContentTypes(rfc822);
  const bytes = rfc822 instanceof Uint8Array ? rfc822 : new Uint8Array(rfc822);
  // Header lines are ASCII: one character per byte finds them without decoding the body.
  const binary = binaryString(bytes);
  const fixed = withReadableContentTypes(binary);
  if (fixed === binary) return rfc822;
  return Uint8Array.from(fixed, (ch) => ch.charCodeAt(0));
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

/**
 * The bodies of a raw message held as a binary string (one character per
 * byte, as read from a socket): mended as text, then turned into bytes once.
 */
export function parseMimeBinary(binary: string): Promise<MimeBodies> {
  return parseMended(binaryToBytes(withReadableContentTypes(binary)));
}
