/** An account as the inbox store lists it. */
export interface SearchAccount {
  id: string;
  provider: string;
}

/**
 * Every account is indexed except Proton's: its decrypted mail is never
 * written to the search file.
 */
export function searchAccountGate(
  listAccounts: () => readonly SearchAccount[],
): (accountId: string) => boolean {
  return (accountId) => !listAccounts().some((a) => a.id === accountId && a.provider === "proton");
}
