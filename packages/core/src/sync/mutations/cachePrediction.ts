import { CROSS_ACCOUNT, type CacheKey, type QueryCache } from "./queryCache";

/**
 * Patches of the cached reads, so the interface repaints before the store
 * commits. A list or message that does not change keeps its identity.
 */

export interface CachedEmail {
  id: string;
  accountId?: string;
  receivedAt?: number;
  isRead?: boolean;
  isStarred?: boolean;
  snoozedUntil?: number | null;
}

const isCachedEmail = (value: unknown): value is CachedEmail =>
  typeof value === "object" && value !== null && typeof (value as { id?: unknown }).id === "string";

const isList = (value: unknown): value is CachedEmail[] => Array.isArray(value) && value.every(isCachedEmail);

const singleKey = (accountId: string, emailId: string): CacheKey => ["db", "emails", accountId, emailId];

/** The cached message lists of an account: ["db", "emails", account, mailbox, limit, ...]. */
function accountLists(qc: QueryCache, accountId: string): [CacheKey, CachedEmail[]][] {
  return qc
    .getQueriesData({ queryKey: ["db", "emails", accountId] })
    .filter((entry): entry is [CacheKey, CachedEmail[]] => entry[0].length >= 5 && isList(entry[1]));
}

function crossAccountLists(qc: QueryCache, view: "snoozed" | "flagged"): [CacheKey, CachedEmail[]][] {
  return qc
    .getQueriesData({ queryKey: ["db", "emails", CROSS_ACCOUNT, view] })
    .filter((entry): entry is [CacheKey, CachedEmail[]] => isList(entry[1]));
}

const agrees = (row: CachedEmail, patch: Partial<CachedEmail>) =>
  (Object.keys(patch) as (keyof CachedEmail)[]).every((field) => row[field] === patch[field]);

function patchList(
  list: CachedEmail[],
  ids: ReadonlySet<string>,
  patch: Partial<CachedEmail>,
): CachedEmail[] {
  let changed = false;
  const next = list.map((row) => {
    if (!ids.has(row.id) || agrees(row, patch)) return row;
    changed = true;
    return { ...row, ...patch };
  });
  return changed ? next : list;
}

/** Sets fields on the cached messages and on their rows in the account's lists. */
export function patchEmails(
  qc: QueryCache,
  accountId: string,
  emailIds: readonly string[],
  patch: Partial<CachedEmail>,
): void {
  const ids = new Set(emailIds);
  // One pass over the account's cached reads: a look-up per id hashes a key
  // each time, which for a bulk change costs more than the change itself.
  for (const [key, cached] of qc.getQueriesData({ queryKey: ["db", "emails", accountId] })) {
    const isSingleRead = key.length === 4 && ids.has(String(key[3]));
    if (isSingleRead && isCachedEmail(cached) && !agrees(cached, patch))
      qc.setQueryData(key, { ...cached, ...patch });
  }
  for (const [key, list] of accountLists(qc, accountId)) {
    const next = patchList(list, ids, patch);
    if (next !== list) qc.setQueryData(key, next);
  }
}

/** Patches the cross-account view's rows of these messages, or drops them from it. */
export function patchCrossAccount(
  qc: QueryCache,
  view: "snoozed" | "flagged",
  accountId: string,
  emailIds: readonly string[],
  change: { drop: true } | { patch: Partial<CachedEmail> },
): void {
  const ids = new Set(emailIds);
  const mine = (row: CachedEmail) =>
    ids.has(row.id) && (row.accountId === undefined || row.accountId === accountId);
  for (const [key, list] of crossAccountLists(qc, view)) {
    if (!list.some(mine)) continue;
    const next =
      "drop" in change
        ? list.filter((row) => !mine(row))
        : list.map((row) => (mine(row) && !agrees(row, change.patch) ? { ...row, ...change.patch } : row));
    qc.setQueryData(key, next);
  }
}

/** Drops the messages from the lists of these folders, or of every folder when `mailboxIds` is null. */
export function removeFromLists(
  qc: QueryCache,
  accountId: string,
  mailboxIds: readonly string[] | null,
  emailIds: readonly string[],
): void {
  const ids = new Set(emailIds);
  const folders = mailboxIds === null ? null : new Set(mailboxIds);
  for (const [key, list] of accountLists(qc, accountId)) {
    if (folders && !folders.has(String(key[3]))) continue;
    if (!list.some((row) => ids.has(row.id))) continue;
    qc.setQueryData(
      key,
      list.filter((row) => !ids.has(row.id)),
    );
  }
}

/** The cached message as any list or the single read holds it. */
export function findCachedEmail(qc: QueryCache, accountId: string, emailId: string): CachedEmail | null {
  const single = qc.getQueryData(singleKey(accountId, emailId));
  if (isCachedEmail(single)) return single;
  for (const [, list] of accountLists(qc, accountId)) {
    const row = list.find((entry) => entry.id === emailId);
    if (row) return row;
  }
  return null;
}

/** Puts the message into the folder's cached lists, newest first; without a cached copy those lists refetch. */
export function insertIntoLists(qc: QueryCache, accountId: string, mailboxId: string, emailId: string): void {
  const row = findCachedEmail(qc, accountId, emailId);
  if (!row) {
    void qc.invalidateQueries({ queryKey: ["db", "emails", accountId, mailboxId] });
    return;
  }
  for (const [key, list] of accountLists(qc, accountId)) {
    if (String(key[3]) !== mailboxId || list.some((entry) => entry.id === emailId)) continue;
    const at = list.findIndex((entry) => (entry.receivedAt ?? 0) < (row.receivedAt ?? 0));
    const next = [...list];
    next.splice(at === -1 ? next.length : at, 0, row);
    const limit = typeof key[4] === "number" ? key[4] : Infinity;
    qc.setQueryData(key, next.slice(0, limit));
  }
}

export function dropCachedEmail(qc: QueryCache, accountId: string, emailId: string): void {
  if (qc.getQueryData(singleKey(accountId, emailId)) !== undefined)
    qc.setQueryData(singleKey(accountId, emailId), null);
}

/** Counts are not predicted: the folder lists reread them from the store. */
export function invalidateMailboxes(qc: QueryCache, accountId: string): void {
  void qc.invalidateQueries({ queryKey: ["db", "mailboxes", accountId] });
}
