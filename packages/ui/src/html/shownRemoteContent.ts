/**
 * Messages whose remote content the user chose to show in this view ("Show
 * this message"). The choice belongs to the body component that shows the
 * message and ends with it; meanwhile other code (a reply quoting the message)
 * reads it, so the quote looks as the message does on screen.
 */
const holders = new Map<string, number>();

const keyOf = (accountId: string, emailId: string) => JSON.stringify([accountId, emailId]);

/** Marks the message as shown; the returned function lets go of this mark (once). */
export function holdRemoteContentShown(accountId: string, emailId: string): () => void {
  const key = keyOf(accountId, emailId);
  holders.set(key, (holders.get(key) ?? 0) + 1);
  let held = true;
  return () => {
    if (!held) return;
    held = false;
    const left = (holders.get(key) ?? 1) - 1;
    if (left > 0) holders.set(key, left);
    else holders.delete(key);
  };
}

export function isRemoteContentShown(accountId: string, emailId: string): boolean {
  return holders.has(keyOf(accountId, emailId));
}
