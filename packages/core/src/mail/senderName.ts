export interface SenderAccount {
  email: string;
  displayName: string;
  settings?: { displayName?: string };
}

/**
 * The display name for outgoing From headers. A name that only repeats an
 * address is no name: the recipient would see the address twice.
 */
export function resolveSenderName(
  identityDisplayName: string | null | undefined,
  identityEmail: string,
  account: SenderAccount,
): string {
  const addresses = [identityEmail, account.email].map((address) => address.trim().toLowerCase());
  const candidates = [identityDisplayName, account.settings?.displayName, account.displayName];
  for (const candidate of candidates) {
    const name = candidate?.trim() ?? "";
    if (name !== "" && !addresses.includes(name.toLowerCase())) return name;
  }
  return "";
}
