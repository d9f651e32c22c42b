import type { StoredIdentity } from "@corvanta/core/models/storedAccount";

/**
 * The identity a draft sends as: the one picked; else the primary one; else
 * the one with the account's own address; else the first; else none.
 */
export function pickActiveIdentity(
  identities: readonly StoredIdentity[],
  pickedId: string | null | undefined,
  accountAddress: string,
): StoredIdentity | null {
  const address = accountAddress.toLowerCase();
  return (
    identities.find((identity) => identity.id === pickedId) ??
    identities.find((identity) => identity.isPrimary) ??
    identities.find((identity) => identity.email.toLowerCase() === address) ??
    identities[0] ??
    null
  );
}

/** Where the caret starts: the body once To holds something, else To. */
export function composeInitialFocusTarget(draft: { to: string }): "to" | "body" {
  return draft.to.trim() ? "body" : "to";
}
