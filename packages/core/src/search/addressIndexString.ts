import type { Address } from "../models/address";

/** Addresses as one text for the index: "Name address" each, repeats once, in first-seen order. */
export function buildAddressIndexString(addresses: readonly Address[]): string {
  const seen = new Set<string>();
  for (const { email, name } of addresses) {
    const text = (name ? `${name} ${email}` : email).trim();
    if (text) seen.add(text);
  }
  return [...seen].join(" ");
}
