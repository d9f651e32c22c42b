import type { Address } from "../models/address";
import type { Email } from "../models/email";
import { headerMessageId } from "./messageId";

const CRLF = "\r\n";
// RFC 5322 field names: printable ASCII without the colon.
const FIELD_NAME = /^[\x21-\x39\x3b-\x7e]+$/;

// A stored value with a line break would end its header and start another.
function oneLine(value: string): string {
  return value.replace(/[\r\n]+/g, " ");
}

function quoted(name: string): string {
  return `"${name.replace(/["\\]/g, "\\$&")}"`;
}

export function formatAddress(address: Address): string {
  return address.name ? `${quoted(address.name)} <${address.email}>` : address.email;
}

function formatAddresses(addresses: Address[]): string {
  return addresses.map(formatAddress).join(", ");
}

function envelopeLines(email: Email): string[] {
  const lines = [`From: ${formatAddress(email.from)}`];
  if (email.to.length > 0) lines.push(`To: ${formatAddresses(email.to)}`);
  if (email.cc.length > 0) lines.push(`Cc: ${formatAddresses(email.cc)}`);
  if (email.bcc.length > 0) lines.push(`Bcc: ${formatAddresses(email.bcc)}`);
  lines.push(`Subject: ${email.subject}`);
  if (!Number.isNaN(email.sentAt.getTime())) lines.push(`Date: ${email.sentAt.toUTCString()}`);
  const messageId = headerMessageId(email.messageId);
  if (messageId !== null) lines.push(`Message-Id: ${messageId}`);
  return lines.map(oneLine);
}

function storedLines(headers: Record<string, string>): string[] {
  return Object.entries(headers)
    .filter(([name]) => FIELD_NAME.test(name))
    .map(([name, value]) => `${name}: ${oneLine(value)}`);
}

/** An RFC 5322 rendering of a message, for providers that give no raw access. */
export function buildRawSourceFromEmail(email: Email): string {
  const stored = storedLines(email.headers);
  const lines = stored.length > 0 ? stored : envelopeLines(email);
  const body = email.bodyHtml !== "" ? email.bodyHtml : email.bodyText;
  return lines.map((line) => line + CRLF).join("") + CRLF + body;
}
