/**
 * The key of a message in the set hidden from folder lists. Message ids
 * repeat across accounts, so the key carries the account: hiding one
 * account's "1" must not hide another's.
 */
export function hiddenEmailKey(accountId: string, emailId: string): string {
  return `${accountId}\u0000${emailId}`;
}
