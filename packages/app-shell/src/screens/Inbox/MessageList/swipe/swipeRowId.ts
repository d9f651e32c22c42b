/** What a swipe or a drag found under the pointer: a rendered message row or thread row. */
export type RowTouchTarget =
  | { kind: "email"; emailId: string; accountId: string }
  | { kind: "thread"; threadId: string; accountId: string };

const PREFIX = "swipe-row:";

/**
 * The row's element id. The provider's id comes last because it may hold
 * colons (IMAP ids do); account ids never do.
 */
export function swipeRowNativeId(target: RowTouchTarget): string {
  return target.kind === "email"
    ? `${PREFIX}email:${target.accountId}:${target.emailId}`
    : `${PREFIX}thread:${target.accountId}:${target.threadId}`;
}

export function parseSwipeRowId(rowId: string | undefined): RowTouchTarget | null {
  if (!rowId?.startsWith(PREFIX)) return null;
  const rest = rowId.slice(PREFIX.length);
  const kindEnd = rest.indexOf(":");
  const accountEnd = rest.indexOf(":", kindEnd + 1);
  if (kindEnd < 0 || accountEnd < 0) return null;
  const kind = rest.slice(0, kindEnd);
  const accountId = rest.slice(kindEnd + 1, accountEnd);
  const id = rest.slice(accountEnd + 1);
  if (accountId === "" || id === "") return null;
  if (kind === "email") return { kind, emailId: id, accountId };
  if (kind === "thread") return { kind, threadId: id, accountId };
  return null;
}
