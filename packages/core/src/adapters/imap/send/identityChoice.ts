import type { Address } from "../../../models/address";
import type { Identity } from "../../../models/identity";

/** The identity the draft names, else the primary one, else the first; null when there is none. */
export function chooseIdentity(identities: readonly Identity[], fromIdentityId?: string): Identity | null {
  if (fromIdentityId) {
    const named = identities.find((identity) => identity.id === fromIdentityId);
    if (named) return named;
  }
  return identities.find((identity) => identity.isPrimary) ?? identities[0] ?? null;
}

export function identityAddress(identity: Identity): Address {
  return identity.displayName
    ? { email: identity.email, name: identity.displayName }
    : { email: identity.email };
}

/** The identity's Reply-To as a header's list: empty when it has none. */
export function identityReplyTo(identity: Identity): Address[] {
  const email = identity.replyTo?.trim() ?? "";
  return email === "" ? [] : [{ email }];
}

/** To, then Cc, then Bcc, each address once (trimmed, ignoring case), the first name kept; empty ones dropped. */
export function distinctRecipients(...lists: ReadonlyArray<readonly Address[]>): Address[] {
  const seen = new Set<string>();
  const recipients: Address[] = [];
  for (const address of lists.flat()) {
    const key = address.email.trim().toLowerCase();
    if (key === "" || seen.has(key)) continue;
    seen.add(key);
    recipients.push(address);
  }
  return recipients;
}
