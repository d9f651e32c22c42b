import { useEffect, useMemo, useRef } from "react";

import type { Email } from "@corvanta/core/models/email";
import type { Database } from "@corvanta/database/database";
import { getDatabase, hasDatabase } from "@corvanta/database/databaseSlot";

import { emailRowToEmail, emptyEmails } from "./mailRows";
import { CROSS_ACCOUNT } from "./useMailReads";
import { useDbQuery } from "./useDbQuery";

/** "a1::t1,t2|a2::t9": accounts sorted, each with its sorted thread ids. */
export function threadMembersKey(anchors: readonly Pick<Email, "accountId" | "threadId">[]): string {
  const byAccount = new Map<string, Set<string>>();
  for (const { accountId, threadId } of anchors) {
    if (!threadId) continue;
    const threads = byAccount.get(accountId) ?? new Set<string>();
    threads.add(threadId);
    byAccount.set(accountId, threads);
  }
  return [...byAccount.keys()]
    .sort()
    .map((accountId) => `${accountId}::${[...(byAccount.get(accountId) ?? [])].sort().join(",")}`)
    .join("|");
}

function parseKey(key: string): [string, string[]][] {
  if (!key) return [];
  return key.split("|").map((part) => {
    const [accountId = "", threads = ""] = part.split("::");
    return [accountId, threads.split(",")];
  });
}

/** Counts the writes that can change a thread's stored members. */
interface WriteCounter {
  db: Database;
  count: number;
  stop(): void;
}

function countWrites(db: Database): WriteCounter {
  const counter: WriteCounter = { db, count: 0, stop: () => undefined };
  counter.stop = db.events.subscribe((event) => {
    if (event.kind === "emails" || event.kind === "email_mailboxes" || event.kind === "mailboxes")
      counter.count++;
  });
  return counter;
}

interface MembersRead {
  db: Database;
  writes: number;
  /** "account\u0000thread" of every thread read. */
  threads: Set<string>;
  members: readonly Email[];
}

const threadKey = (accountId: string, threadId: string) => `${accountId}\u0000${threadId}`;

/**
 * The members of the key's threads. A read that only adds threads to the one
 * before it, with no write in between, reads just the added threads and
 * appends their members, so a further page of the list costs what it adds.
 */
async function readMembers(
  db: Database,
  key: string,
  writes: number,
  prior: MembersRead | null,
): Promise<MembersRead> {
  const wanted = parseKey(key);
  const threads = new Set<string>();
  for (const [accountId, threadIds] of wanted)
    for (const threadId of threadIds) threads.add(threadKey(accountId, threadId));
  const extends_ =
    prior !== null &&
    prior.db === db &&
    prior.writes === writes &&
    [...prior.threads].every((t) => threads.has(t));
  const known = extends_ ? prior.threads : new Set<string>();
  const seen = new Set<string>();
  const added: Email[] = [];
  for (const [accountId, threadIds] of wanted) {
    const missing = threadIds.filter((threadId) => !known.has(threadKey(accountId, threadId)));
    if (missing.length === 0) continue;
    for (const row of await db.emails.listByThreads(accountId, missing)) {
      const id = `${row.accountId}\u0000${row.id}`;
      if (seen.has(id)) continue;
      seen.add(id);
      added.push(emailRowToEmail(row));
    }
  }
  const members = extends_ ? (added.length === 0 ? prior.members : [...prior.members, ...added]) : added;
  return { db, writes, threads, members };
}

/** Every stored member, in any folder, of the threads the list shows; message writes refresh it. */
export function useCrossFolderThreadMembers(anchorEmails: readonly Email[]): readonly Email[] {
  const key = useMemo(() => threadMembersKey(anchorEmails), [anchorEmails]);
  const writes = useRef<WriteCounter | null>(null);
  const last = useRef<MembersRead | null>(null);
  useEffect(() => () => writes.current?.stop(), []);
  const query = useDbQuery(
    ["emails", CROSS_ACCOUNT, "thread-members", key],
    async () => {
      const db = getDatabase();
      if (writes.current?.db !== db) {
        writes.current?.stop();
        writes.current = countWrites(db);
      }
      // Counted before the read: a write landing during it makes the next read start afresh.
      const read = await readMembers(db, key, writes.current.count, last.current);
      last.current = read;
      return read.members;
    },
    // While a further page's threads load, the rows keep the members read so far.
    { enabled: key !== "" && hasDatabase(), keepPreviousData: true },
  );
  return key === "" ? emptyEmails() : (query.data ?? emptyEmails());
}
