import type { Address } from "../../../models/address";
import { utf8Encode } from "../../../utils/utf8";
import { bytesToBase64 } from "../../../utils/base64";

/** RFC 2047 §2: an encoded word is at most 75 characters. */
const MAX_ENCODED_WORD = 75;
const WORD_OVERHEAD = "=?UTF-8?B?".length + "?=".length;
/** The most UTF-8 bytes one word carries: its base64 must fit in what is left of the 75. */
const BYTES_PER_WORD = Math.floor((MAX_ENCODED_WORD - WORD_OVERHEAD) / 4) * 3;
/** Between encoded words of one header: a fold, so no header line grows past 78 characters. */
export const FOLD = "\r\n ";

/** Anything but printable ASCII, tab and line breaks (which sanitising turns into spaces). */
const NON_ASCII = /[^\t\n\r\x20-\x7e]/;

/** A header value made one line: every run of CR and LF becomes a space, then trimmed. */
export function sanitizeHeaderValue(value: string): string {
  return value.replace(/[\r\n]+/g, " ").trim();
}

function utf8Length(codePoint: number): number {
  if (codePoint < 0x80) return 1;
  if (codePoint < 0x800) return 2;
  return codePoint < 0x10000 ? 3 : 4;
}

/**
 * ASCII text as it stands; any other text as "=?UTF-8?B?…?=" words of at most
 * 75 characters, each holding whole characters (RFC 2047 §5), folded apart.
 */
export function encodeHeaderText(text: string): string {
  if (!NON_ASCII.test(text)) return text;
  const words: string[] = [];
  let chunk = "";
  let chunkBytes = 0;
  for (const character of text) {
    const bytes = utf8Length(character.codePointAt(0) as number);
    if (chunkBytes + bytes > BYTES_PER_WORD) {
      words.push(chunk);
      chunk = "";
      chunkBytes = 0;
    }
    chunk += character;
    chunkBytes += bytes;
  }
  if (chunk !== "") words.push(chunk);
  return words.map((word) => `=?UTF-8?B?${bytesToBase64(utf8Encode(word))}?=`).join(FOLD);
}

/** A value inside double quotes: backslashes and quotes escaped, line breaks as spaces. */
export function quoteHeaderString(value: string): string {
  return `"${value.replace(/[\r\n]/g, " ").replace(/[\\"]/g, (c) => `\\${c}`)}"`;
}

/** One address as a header writes it: bare, "Quoted Name" <address>, or an encoded name <address>. */
export function formatAddress(address: Address): string {
  const email = sanitizeHeaderValue(address.email);
  const name = address.name ?? "";
  if (name === "") return email;
  const shownName = !NON_ASCII.test(name)
    ? quoteHeaderString(name)
    : encodeHeaderText(sanitizeHeaderValue(name));
  return `${shownName} <${email}>`;
}

export function formatAddressList(addresses: readonly Address[]): string {
  return addresses.map(formatAddress).join(", ");
}

const DAYS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"];
const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];
const two = (value: number): string => String(value).padStart(2, "0");

/** The RFC 5322 §3.3 date-time in this machine's zone: "Tue, 15 Dec 2026 23:10:00 +0100". */
export function formatRfc5322Date(date: Date): string {
  const offset = -date.getTimezoneOffset();
  const sign = offset < 0 ? "-" : "+";
  const zone = `${sign}${two(Math.floor(Math.abs(offset) / 60))}${two(Math.abs(offset) % 60)}`;
  const time = `${two(date.getHours())}:${two(date.getMinutes())}:${two(date.getSeconds())}`;
  return `${DAYS[date.getDay()]}, ${date.getDate()} ${MONTHS[date.getMonth()]} ${date.getFullYear()} ${time} ${zone}`;
}
