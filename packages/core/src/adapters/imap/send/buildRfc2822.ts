import { headerMessageId } from "../../../mail/messageId";
import { toUtf8BinaryString } from "../../../mail/utf8Binary";
import type { Address } from "../../../models/address";
import type { Attachment } from "../../../models/attachment";
import { bytesToBase64 } from "../../../utils/base64";
import { X_MAILER } from "../../../utils/appInfo";
import { MAX_SMTP_LINE_OCTETS, quotedPrintable } from "../../smtp";
import {
  encodeHeaderText,
  formatAddressList,
  formatRfc5322Date,
  quoteHeaderString,
  sanitizeHeaderValue,
} from "./headerEncoding";

export interface Rfc2822Input {
  from: Address;
  /** Where replies go instead of the sender; left out when empty. */
  replyTo?: readonly Address[];
  to: readonly Address[];
  cc: readonly Address[];
  /** Envelope only: never written in the headers. */
  bcc: readonly Address[];
  subject: string;
  bodyText: string;
  bodyHtml?: string;
  attachments?: readonly Attachment[];
  inReplyTo?: string;
  references?: readonly string[];
  messageId?: string;
}

export interface BuildOptions {
  /** The Date header's time. */
  now?: Date;
}

const CRLF = "\r\n";
const BASE64_LINE = 76;

/** "==Corvanta" + kind + "-" + the time in base 36 + "-" + 8 random base-36 characters. */
function boundary(kind: "Alt" | "Mixed", now: Date): string {
  const random = crypto.getRandomValues(new Uint8Array(8));
  const suffix = Array.from(random, (byte) => (byte % 36).toString(36)).join("");
  return `==Corvanta${kind}-${now.getTime().toString(36)}-${suffix}`;
}

/** Every line break of a body as CRLF, so the copy sent and the copy filed are one text. */
function crlfLines(body: string): string {
  return body.replace(/\r\n|\r|\n/g, CRLF);
}

/**
 * The part headers and content of a text body: 8bit as it stands, or
 * quoted-printable when a line would pass the 998 octets SMTP carries.
 */
function textPart(subtype: "plain" | "html", body: string): string {
  const type = `Content-Type: text/${subtype}; charset="UTF-8"`;
  const lines = crlfLines(body).split(CRLF);
  const binaryLines = lines.map(toUtf8BinaryString);
  if (!binaryLines.some((line) => line.length > MAX_SMTP_LINE_OCTETS)) {
    return [type, "Content-Transfer-Encoding: 8bit", "", lines.join(CRLF)].join(CRLF);
  }
  return [type, "Content-Transfer-Encoding: quoted-printable", "", quotedPrintable(binaryLines)].join(CRLF);
}

function base64Body(data: Uint8Array): string {
  const encoded = bytesToBase64(data);
  const lines: string[] = [];
  for (let at = 0; at < encoded.length; at += BASE64_LINE) lines.push(encoded.slice(at, at + BASE64_LINE));
  return lines.join(CRLF);
}

function attachmentPart(attachment: Attachment & { data: Uint8Array }): string {
  const name = quoteHeaderString(attachment.filename);
  const type = sanitizeHeaderValue(attachment.contentType) || "application/octet-stream";
  const lines = [`Content-Type: ${type}; name=${name}`, "Content-Transfer-Encoding: base64"];
  const contentId = sanitizeHeaderValue(attachment.contentId ?? "").replace(/^<|>$/g, "");
  if (attachment.inline && contentId !== "") lines.push(`Content-ID: <${contentId}>`);
  lines.push(`Content-Disposition: ${attachment.inline ? "inline" : "attachment"}; filename=${name}`);
  lines.push("", base64Body(attachment.data));
  return lines.join(CRLF);
}

function headerLines(input: Rfc2822Input, now: Date): string[] {
  const lines = [`From: ${formatAddressList([input.from])}`];
  const replyTo = (input.replyTo ?? []).filter((address) => sanitizeHeaderValue(address.email) !== "");
  if (replyTo.length > 0) lines.push(`Reply-To: ${formatAddressList(replyTo)}`);
  lines.push(`To: ${formatAddressList(input.to)}`);
  if (input.cc.length > 0) lines.push(`Cc: ${formatAddressList(input.cc)}`);
  lines.push(`Subject: ${encodeHeaderText(sanitizeHeaderValue(input.subject))}`);
  lines.push(`Date: ${formatRfc5322Date(now)}`);
  lines.push("MIME-Version: 1.0", `X-Mailer: ${X_MAILER}`);
  const messageId = headerMessageId(input.messageId);
  if (messageId !== null) lines.push(`Message-ID: ${messageId}`);
  const inReplyTo = sanitizeHeaderValue(input.inReplyTo ?? "");
  if (inReplyTo !== "") lines.push(`In-Reply-To: ${inReplyTo}`);
  const references = (input.references ?? []).map(sanitizeHeaderValue).filter((id) => id !== "");
  if (references.length > 0) lines.push(`References: ${references.join(" ")}`);
  return lines;
}

/**
 * The Internet message (RFC 5322, MIME) for both SMTP and IMAP APPEND, as
 * ordinary text with CRLF line ends; the SMTP client and APPEND send it as UTF-8.
 */
export function buildRfc2822(input: Rfc2822Input, options: BuildOptions = {}): string {
  const now = options.now ?? new Date();
  const headers = headerLines(input, now);
  const attachments = (input.attachments ?? []).filter(
    (attachment): attachment is Attachment & { data: Uint8Array } =>
      attachment.data !== undefined && attachment.data.length > 0,
  );
  let body = textPart("plain", input.bodyText);
  if (input.bodyHtml) {
    const alternative = boundary("Alt", now);
    body = [
      `Content-Type: multipart/alternative; boundary="${alternative}"`,
      "",
      `--${alternative}`,
      body,
      `--${alternative}`,
      textPart("html", input.bodyHtml),
      `--${alternative}--`,
    ].join(CRLF);
  }
  if (attachments.length === 0) return [...headers, body].join(CRLF);
  const mixed = boundary("Mixed", now);
  headers.push(`Content-Type: multipart/mixed; boundary="${mixed}"`);
  const parts = [body, ...attachments.map(attachmentPart)].flatMap((part) => [`--${mixed}`, part]);
  return [...headers, "", ...parts, `--${mixed}--`].join(CRLF);
}
