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

/**
 * The messages written since the log was last taken, by account, or "any"
 * when a write did not name its messages.
 */
type ChangeLog = Map<string, Set<string>> | "any";

/** Keeps the writes that can change a thread's stored members. */
interface WriteLog {
  db: Database;
  /** The writes since the last call, and a fresh log for those after it. */
  take(): ChangeLog;
  /** A read failed after taking the log: the next one reads every thread. */
  lose(): void;
  stop(): void;
}

function logWrites(db: Database): WriteLog {
  let changes: ChangeLog = new Map();
  const stop = db.events.subscribe((event) => {
    // Members are message rows found by thread, in any folder: a write to
    // folders or memberships alone changes none of them, and a sync touches
    // those every few seconds, so reading every shown thread again for it
    // would cost a long list a long task each time.
    if (event.kind !== "emails" || changes === "any") return;
    if (event.accountId === undefined || !event.ids?.length) {
      changes = "any";
      return;
    }
    const ids = changes.get(event.accountId) ?? new Set<string>();
    for (const id of event.ids) ids.add(id);
    changes.set(event.accountId, ids);
  });
  return {
    db,
    take: () => {
      const taken = changes;
      changes = new Map();
      return taken;
    },
    lose: () => {
      changes = "any";
    },
    stop,
  };
}

interface MembersRead {
  db: Database;
  /** "account\u0000thread" of every thread read. */
  threads: Set<string>;
  members: readonly Email[];
}

const threadKey = (accountId: string, threadId: string) => `${accountId}\u0000${threadId}`;

/**
 * The shown threads a write to `changed` may have altered: those its messages
 * were members of, and those they belong to now (a message that joined one).
 */
async function threadsTouched(
  db: Database,
  changed: Map<string, Set<string>>,
  prior: MembersRead,
  shown: ReadonlySet<string>,
): Promise<Set<string>> {
  const touched = new Set<string>();
  for (const member of prior.members)
    if (changed.get(member.accountId)?.has(member.id))
      touched.add(threadKey(member.accountId, member.threadId));
  for (const [accountId, ids] of changed)
    for (const row of (await db.emails.getMany(accountId, [...ids])).values()) {
      const key = threadKey(accountId, row.threadId);
      if (shown.has(key)) touched.add(key);
    }
  return touched;
}

/**
 * The members of the key's threads. A read after the one before it, from the
 * same store and holding every thread it held, reads only the threads it adds
 * and those the writes in between touched; every other member keeps its
 * object, so a further page, or a write to a few messages, costs what it
 * changes.
 */
async function readMembers(
  db: Database,
  key: string,
  changes: ChangeLog,
  prior: MembersRead | null,
): Promise<MembersRead> {
  const wanted = parseKey(key);
  const threads = new Set<string>();
  for (const [accountId, threadIds] of wanted)
    for (const threadId of threadIds) threads.add(threadKey(accountId, threadId));
  // Looking up more written messages than there are members costs more than reading every thread.
  const written = changes === "any" ? Infinity : [...changes.values()].reduce((n, ids) => n + ids.size, 0);
  const extends_ =
    prior !== null &&
    prior.db === db &&
    changes !== "any" &&
    written <= prior.members.length &&
    [...prior.threads].every((t) => threads.has(t));
  const stale = extends_ && changes.size > 0 ? await threadsTouched(db, changes, prior, threads) : new Set();
  const known = extends_ ? prior.threads : new Set<string>();
  const seen = new Set<string>();
  const added: Email[] = [];
  for (const [accountId, threadIds] of wanted) {
    const missing = threadIds.filter(
      (threadId) => !known.has(threadKey(accountId, threadId)) || stale.has(threadKey(accountId, threadId)),
    );
    if (missing.length === 0) continue;
    for (const row of await db.emails.listByThreads(accountId, missing)) {
      const id = `${row.accountId}\u0000${row.id}`;
      if (seen.has(id)) continue;
      seen.add(id);
      added.push(emailRowToEmail(row));
    }
  }
  if (!extends_) return { db, threads, members: added };
  const kept =
    stale.size === 0
      ? prior.members
      : prior.members.filter((member) => !stale.has(threadKey(member.accountId, member.threadId)));
  const members = added.length === 0 && kept === prior.members ? prior.members : [...kept, ...added];
  return { db, threads, members };
}

/** Every stored member, in any folder, of the threads the list shows; message writes refresh it. */
export function useCrossFolderThreadMembers(anchorEmails: readonly Email[]): readonly Email[] {
  const key = useMemo(() => threadMembersKey(anchorEmails), [anchorEmails]);
  const writes = useRef<WriteLog | null>(null);
  const last = useRef<MembersRead | null>(null);
  useEffect(() => () => writes.current?.stop(), []);
  const query = useDbQuery(
    ["emails", CROSS_ACCOUNT, "thread-members", key],
    async () => {
      const db = getDatabase();
      if (writes.current?.db !== db) {
        writes.current?.stop();
        writes.current = logWrites(db);
      }
      // Taken before the read: a write landing during it is read again by the next one.
      const log = writes.current;
      try {
        const read = await readMembers(db, key, log.take(), last.current);
        last.current = read;
        return read.members;
      } catch (error) {
        log.lose();
        throw error;
      }
    },
    // While a further page's threads load, the rows keep the members read so far;
    // the read keeps every unchanged member's object itself.
    { enabled: key !== "" && hasDatabase(), keepPreviousData: true, structuralSharing: false },
  );
  return key === "" ? emptyEmails() : (query.data ?? emptyEmails());
}
