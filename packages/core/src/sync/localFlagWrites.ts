/** How long an optimistic read/star change on this device outranks the server's view. */
export const LOCAL_FLAG_WRITE_GUARD_MS = 30_000;

const writes = new Map<string, number>();
const keyOf = (accountId: string, emailId: string) => `${accountId}|${emailId}`;

export function markLocalFlagWrite(accountId: string, emailId: string, at: number = Date.now()): void {
  writes.set(keyOf(accountId, emailId), at);
}

export function isRecentLocalFlagWrite(
  accountId: string,
  emailId: string,
  now: number = Date.now(),
): boolean {
  const key = keyOf(accountId, emailId);
  const at = writes.get(key);
  if (at === undefined) return false;
  if (now - at < LOCAL_FLAG_WRITE_GUARD_MS) return true;
  writes.delete(key);
  return false;
}
