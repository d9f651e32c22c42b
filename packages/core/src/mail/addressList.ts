import { addressParser } from "postal-mime";

import type { Address } from "../models/address";

/**
 * The mailboxes of an RFC 5322 address list ("To", "Cc", a typed recipient
 * field): commas inside quoted names and comments do not split it, groups
 * ("Team: a@x, b@y;") give their members, encoded-word names are decoded.
 * A piece without an address of its own ("bob") is kept as the address, so a
 * recipient typed by mistake fails visibly instead of vanishing.
 */
export function parseAddressList(text: string): Address[] {
  const addresses: Address[] = [];
  for (const { address, name } of addressParser(text, { flatten: true })) {
    const email = (address || name).trim();
    if (!email) continue;
    const displayName = address ? name.trim() : "";
    addresses.push(displayName ? { email, name: displayName } : { email });
  }
  return addresses;
}

/** "Name <>": the null sender of bounces and notices (RFC 5321 reverse path), whatever the name. */
const NULL_SENDER = /^(.*?)<\s*>\s*$/s;

/**
 * The one mailbox of a From header. The null sender keeps an empty address
 * and its name as the name; it is never read as a name used for an address.
 */
export function parseSender(text: string): Address {
  const nullSender = NULL_SENDER.exec(text.trim());
  if (nullSender) {
    const [named] = addressParser(`${nullSender[1] as string}<x@x>`, { flatten: true });
    const name = named?.name.trim() ?? "";
    return name ? { email: "", name } : { email: "" };
  }
  return parseAddressList(text)[0] ?? { email: "" };
}
