import type { Address } from "../models/address";
import type { Email } from "../models/email";
import { headerValue } from "./headerAnalysis";

export interface HeaderKeyField {
  label: string;
  value: string;
}

export function formatAddr(address: Address): string {
  const name = address.name?.trim();
  return name ? `${name} <${address.email}>` : address.email;
}

const DELIVERED_TO_HEADERS = [
  "delivered-to",
  "x-original-to",
  "envelope-to",
  "x-envelope-to",
  "original-recipient",
  "x-actual-recipient",
];

/** The fields the headers dialog lists first, in its order. */
export function buildHeaderKeyFields(
  message: Pick<Email, "from" | "to" | "cc" | "bcc" | "replyTo" | "headers">,
  receivingAccount: string | null,
): HeaderKeyField[] {
  const fields: HeaderKeyField[] = [];
  const add = (label: string, value: string | undefined) => {
    if (value !== undefined && value.trim() !== "") fields.push({ label, value: value.trim() });
  };
  const list = (addresses: readonly Address[]) => addresses.map(formatAddr).join(", ");
  if (receivingAccount) add("Received account", receivingAccount);
  add(
    "Delivered-To",
    DELIVERED_TO_HEADERS.map((name) => headerValue(message.headers, name)?.trim()).find((value) => value),
  );
  add("To", list(message.to));
  add("Cc", list(message.cc));
  add("Bcc", list(message.bcc));
  add("From", formatAddr(message.from));
  add("Reply-To", list(message.replyTo));
  for (const name of ["Return-Path", "Authentication-Results", "X-Mailer"])
    add(name, headerValue(message.headers, name));
  return fields;
}

/** Every header with a value, sorted by name, as "Name: value" lines. */
export function rawHeaderText(headers: Record<string, string | null> | undefined): {
  text: string;
  count: number;
} {
  const lines = Object.entries(headers ?? {})
    .filter((entry): entry is [string, string] => entry[1] !== null && entry[1] !== "")
    .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))
    .map(([name, value]) => `${name}: ${value}`);
  return { text: lines.join("\n"), count: lines.length };
}
