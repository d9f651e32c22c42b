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
