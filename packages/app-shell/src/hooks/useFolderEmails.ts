import { useEffect, useMemo, useState } from "react";

import type { Email } from "@corvanta/core/models/email";
import { systemClock } from "@corvanta/core/sync/clock";
import { isSortedBy, sortRunsTogether } from "@corvanta/core/utils/sortedMerge";

import { hiddenEmailKey } from "../stores/inbox/hiddenEmails";
import { useInboxStore } from "../stores/inboxStore";
import type { FolderRow } from "./folderRows";
import { hideSnoozedFromInbox } from "./mailRows";
import { useEmails } from "./useEmails";
import { useMessageListFolderRows } from "./useUnifiedFolderRows";

/** A removed message stays hidden at most this long while the folder still lists it (the move was rolled back). */
export const HIDE_BACKSTOP_TTL_MS = 8_000;

export interface UseFolderEmailsResult {
  emails: readonly Email[];
  placeholderRows: readonly FolderRow[];
  loading: boolean;
  error: string | null;
  loadMore(): void;
  exhausted: boolean;
  walkComplete: boolean;
}

const byTimeThenIdDesc = (a: Email, b: Email) =>
  b.receivedAt.getTime() - a.receivedAt.getTime() || (a.id < b.id ? 1 : a.id > b.id ? -1 : 0);

const idsByAccountOf = (emails: readonly Email[]) => {
  const accountsById = new Map<string, Set<string>>();
  for (const email of emails) {
    let accounts = accountsById.get(email.id);
    if (!accounts) accountsById.set(email.id, (accounts = new Set()));
    accounts.add(email.accountId);
  }
  return accountsById;
};

const shownUnless = (hidden: ReadonlyMap<string, number>) => (email: Email) =>
  hidden.size === 0 || !hidden.has(hiddenEmailKey(email.accountId, email.id));

/** The envelopes of `rows` the folder read does not hold, less the hidden ones, in the rows' order. */
function envelopesBeyondRead(
  accountsById: ReadonlyMap<string, ReadonlySet<string>>,
  rows: readonly FolderRow[],
  shown: (email: Email) => boolean,
): Email[] {
  const extra: Email[] = [];
  for (const row of rows) {
    if (row.kind !== "envelope") continue;
    if (accountsById.get(row.email.id)?.has(row.email.accountId)) continue;
    if (shown(row.email)) extra.push(row.email);
  }
  return extra;
}

/**
 * The list's messages: the folder read, plus envelopes only the index lists, less the hidden ones.
 * The index's rows are looked up by id before account, so a long list makes no key per row.
 */
export function mergeFolderEnvelopeEmails(
  emails: readonly Email[],
  rows: readonly FolderRow[],
  hidden: ReadonlyMap<string, number>,
): readonly Email[] {
  return mergeFolderEnvelopes(null, emails, rows, hidden).merged;
}

/** One merge of the folder read with the index's rows, kept so that a further page can extend it. */
export interface EnvelopeMerge {
  emails: readonly Email[];
  rows: readonly FolderRow[];
  hidden: ReadonlyMap<string, number>;
  merged: readonly Email[];
  /** Whether `merged` came from merging the two in time order (the index added envelopes). */
  ordered: boolean;
}

const extendsRows = (previous: readonly FolderRow[], next: readonly FolderRow[]) =>
  next.length >= previous.length && previous.every((row, i) => next[i] === row);

/**
 * `mergeFolderEnvelopeEmails`, remembering its last answer: when only a
 * further page of rows came since, and its envelopes all sort after the
 * last answer's, they are appended to it (what the whole merge would give),
 * so a page-in costs its own rows, not the whole list's.
 */
export function mergeFolderEnvelopes(
  previous: EnvelopeMerge | null,
  emails: readonly Email[],
  rows: readonly FolderRow[],
  hidden: ReadonlyMap<string, number>,
): EnvelopeMerge {
  const shown = shownUnless(hidden);
  if (
    previous?.ordered &&
    previous.emails === emails &&
    previous.hidden === hidden &&
    extendsRows(previous.rows, rows)
  ) {
    const appended = envelopesBeyondRead(idsByAccountOf(emails), rows.slice(previous.rows.length), shown);
    const tail = previous.merged.at(-1);
    const head = appended[0];
    if (head === undefined) return { ...previous, rows };
    if (tail !== undefined && byTimeThenIdDesc(tail, head) <= 0 && isSortedBy(appended, byTimeThenIdDesc))
      return { ...previous, rows, merged: [...previous.merged, ...appended] };
  }
  const extra = envelopesBeyondRead(idsByAccountOf(emails), rows, shown);
  const kept = hidden.size === 0 ? emails : emails.filter(shown);
  if (extra.length === 0)
    return { emails, rows, hidden, merged: kept.length === emails.length ? emails : kept, ordered: false };
  return { emails, rows, hidden, merged: sortRunsTogether(kept, extra, byTimeThenIdDesc), ordered: true };
}

/** `mergeFolderEnvelopes` remembering its own last answer, for one list. */
function createEnvelopeMerger() {
  let last: EnvelopeMerge | null = null;
  return (emails: readonly Email[], rows: readonly FolderRow[], hidden: ReadonlyMap<string, number>) => {
    last = mergeFolderEnvelopes(last, emails, rows, hidden);
    return last.merged;
  };
}

/**
 * The hidden keys to release now: those the rows no longer list (the move
 * reached the database) and those hidden longer than the backstop.
 */
export function expiredHiddenKeys(
  hidden: ReadonlyMap<string, number>,
  rows: readonly FolderRow[],
  nowMs: number,
  accountOf: (row: FolderRow) => string | null,
): { release: string[]; nextExpiryAt: number | null } {
  const listed = new Set<string>();
  for (const row of rows) {
    const accountId = accountOf(row);
    if (accountId !== null) listed.add(hiddenEmailKey(accountId, row.emailId));
  }
  const release: string[] = [];
  let nextExpiryAt: number | null = null;
  for (const [key, at] of hidden) {
    const expiry = at + HIDE_BACKSTOP_TTL_MS;
    if (!listed.has(key) || expiry <= nowMs) release.push(key);
    else nextExpiryAt = nextExpiryAt === null ? expiry : Math.min(nextExpiryAt, expiry);
  }
  return { release, nextExpiryAt };
}

export function useFolderEmails(): UseFolderEmailsResult {
  const focusedId = useInboxStore((s) => s.focusedMailboxId);
  const focusedAccount = useInboxStore((s) => s.focusedAccountIdOfMailbox);
  const activeAccount = useInboxStore((s) => s.account?.id ?? null);
  const hidden = useInboxStore((s) => s.foldersHiddenEmailIds);
  const release = useInboxStore((s) => s.releaseHiddenEmailIds);
  const base = useEmails();
  const folder = useMessageListFolderRows(focusedId, focusedAccount ?? activeAccount);
  const [tick, setTick] = useState(0);

  const rowAccount = useMemo(() => {
    const owner = focusedAccount ?? activeAccount;
    return (row: FolderRow) => row.accountId ?? (row.kind === "envelope" ? row.email.accountId : owner);
  }, [focusedAccount, activeAccount]);

  useEffect(() => {
    if (hidden.size === 0) return;
    const { release: due, nextExpiryAt } = expiredHiddenKeys(hidden, folder.rows, Date.now(), rowAccount);
    if (due.length > 0) release(due);
    if (nextExpiryAt === null) return;
    const timer = setTimeout(() => setTick((n) => n + 1), Math.max(0, nextExpiryAt - Date.now()));
    return () => clearTimeout(timer);
  }, [hidden, folder.rows, rowAccount, release, tick]);

  const [mergeEnvelopes] = useState(createEnvelopeMerger);
  const emails = useMemo(
    () =>
      hideSnoozedFromInbox(
        mergeEnvelopes(base.emails, folder.rows, hidden),
        base.isInboxView,
        systemClock.now(),
      ),
    [mergeEnvelopes, base.emails, base.isInboxView, folder.rows, hidden],
  );
  const placeholderRows = useMemo(
    () => folder.rows.filter((row) => row.kind === "placeholder"),
    [folder.rows],
  );

  return {
    emails,
    placeholderRows,
    loading: base.loading,
    error: base.error,
    loadMore: folder.loadMore,
    exhausted: folder.exhausted,
    walkComplete: folder.walkComplete,
  };
}
