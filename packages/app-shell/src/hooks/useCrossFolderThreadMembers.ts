import { useEffect, useMemo, useRef, useState } from "react";

import type { Email } from "@corvanta/core/models/email";
import type { Database } from "@corvanta/database/database";
import { getDatabase, hasDatabase } from "@corvanta/database/databaseSlot";

import { emailRowToEmail, emptyEmails } from "./mailRows";
import { CROSS_ACCOUNT } from "./useMailReads";
import { useDbQuery } from "./useDbQuery";

/** Thread ids by account. */
type ThreadSet = ReadonlyMap<string, ReadonlySet<string>>;

/** The threads of the list's anchors, and the number that names this set in the query cache. */
interface ShownThreads {
  threads: ThreadSet;
  generation: number;
}

/** `base` with the threads of `anchors` added: `base` itself when they add none. */
function withThreadsOf(
  base: ThreadSet,
  anchors: readonly Pick<Email, "accountId" | "threadId">[],
): ThreadSet {
  let grown: Map<string, Set<string>> | null = null;
  for (const { accountId, threadId } of anchors) {
    if (!threadId || (grown ?? base).get(accountId)?.has(threadId)) continue;
    grown ??= new Map([...base].map(([account, threads]) => [account, new Set(threads)]));
    let threads = grown.get(accountId);
    if (!threads) grown.set(accountId, (threads = new Set()));
    threads.add(threadId);
  }
  return grown ?? base;
}

const NO_THREADS: ThreadSet = new Map();

/**
 * Whether `next` holds `previous`'s anchors in the same places, each the same
 * object or one of the same thread (a changed message), and maybe more after them.
 */
function keepsAnchorThreads(previous: readonly Email[], next: readonly Email[]): boolean {
  if (next.length < previous.length) return false;
  for (let i = 0; i < previous.length; i++) {
    const [was, now] = [previous[i] as Email, next[i] as Email];
    if (was !== now && (was.accountId !== now.accountId || was.threadId !== now.threadId)) return false;
  }
  return true;
}

/** Whether every thread of `inner` is in `outer`. */
function holdsAll(outer: ThreadSet, inner: ThreadSet): boolean {
  for (const [accountId, threads] of inner) {
    const held = outer.get(accountId);
    if (!held || held.size < threads.size) return false;
    for (const threadId of threads) if (!held.has(threadId)) return false;
  }
  return true;
}

/** As many threads in each account and every one of them in the other set: the same set. */
function sameThreads(a: ThreadSet, b: ThreadSet): boolean {
  if (a.size !== b.size) return false;
  for (const [accountId, threads] of a) if (b.get(accountId)?.size !== threads.size) return false;
  return holdsAll(a, b);
}

// Every distinct thread set a list shows gets a number of its own, in every list.
let lastGeneration = 0;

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
    // folders, memberships or the lists' folder index alone changes none of
    // them, and a sync touches those every few seconds, so reading every
    // shown thread again for it would cost a long list a long task each time.
    if (event.kind !== "emails" || event.listOrderOnly || changes === "any") return;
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
  /** Every thread read. */
  threads: ThreadSet;
  members: readonly Email[];
}

function addThread(set: Map<string, Set<string>>, accountId: string, threadId: string): void {
  let threads = set.get(accountId);
  if (!threads) set.set(accountId, (threads = new Set()));
  threads.add(threadId);
}

const inSet = (set: ThreadSet, accountId: string, threadId: string) =>
  set.get(accountId)?.has(threadId) ?? false;

/**
 * The shown threads a write to `changed` may have altered: those its messages
 * were members of, and those they belong to now (a message that joined one).
 */
async function threadsTouched(
  db: Database,
  changed: Map<string, Set<string>>,
  prior: MembersRead,
  shown: ThreadSet,
): Promise<Map<string, Set<string>>> {
  const touched = new Map<string, Set<string>>();
  for (const member of prior.members)
    if (changed.get(member.accountId)?.has(member.id)) addThread(touched, member.accountId, member.threadId);
  for (const [accountId, ids] of changed)
    for (const row of (await db.emails.getMany(accountId, [...ids])).values())
      if (inSet(shown, accountId, row.threadId)) addThread(touched, accountId, row.threadId);
  return touched;
}

/**
 * Threads read by one statement: under SQLite's limit on a statement's
 * parameters however many the list shows, and each answer a short task of
 * the page's own (a long list's members read at once, some 15,000 rows, took
 * a quarter of a second to receive and map in one task).
 */
const THREADS_PER_READ = 200;

/**
 * The members of the shown threads. A read after the one before it, from the
 * same store, reads only the threads it did not hold and those the writes in
 * between touched; every other member it still shows keeps its object, so a
 * further page, a thread the list lost, or a write to a few messages, costs
 * what it changes.
 */
async function readMembers(
  db: Database,
  threads: ThreadSet,
  changes: ChangeLog,
  prior: MembersRead | null,
): Promise<MembersRead> {
  // Looking up more written messages than there are members costs more than reading every thread.
  const written = changes === "any" ? Infinity : [...changes.values()].reduce((n, ids) => n + ids.size, 0);
  const reuses = prior !== null && prior.db === db && changes !== "any" && written <= prior.members.length;
  const stale: ThreadSet =
    reuses && changes.size > 0 ? await threadsTouched(db, changes, prior, threads) : new Map();
  const known: ThreadSet = reuses ? prior.threads : new Map();
  const seen = new Set<string>();
  const added: Email[] = [];
  for (const [accountId, threadIds] of threads) {
    const missing = [...threadIds].filter(
      (threadId) => !inSet(known, accountId, threadId) || inSet(stale, accountId, threadId),
    );
    for (let at = 0; at < missing.length; at += THREADS_PER_READ) {
      for (const row of await db.emails.listByThreads(accountId, missing.slice(at, at + THREADS_PER_READ))) {
        const id = `${row.accountId}\u0000${row.id}`;
        if (seen.has(id)) continue;
        seen.add(id);
        added.push(emailRowToEmail(row));
      }
    }
  }
  if (!reuses) return { db, threads, members: added };
  const kept =
    stale.size === 0 && holdsAll(threads, prior.threads)
      ? prior.members
      : prior.members.filter(
          (member) =>
            inSet(threads, member.accountId, member.threadId) &&
            !inSet(stale, member.accountId, member.threadId),
        );
  const members = added.length === 0 && kept === prior.members ? prior.members : [...kept, ...added];
  return { db, threads, members };
}

/**
 * The shown threads of each list of anchors, remembering the last: the same
 * object, and so the same cached read, while a change of the anchors (a
 * message's flag, say) leaves the set of threads as it was.
 */
function createShownThreads(): (anchors: readonly Email[]) => ShownThreads {
  let last = { anchors: [] as readonly Email[], shown: { threads: NO_THREADS, generation: 0 } };
  return (anchors) => {
    if (anchors === last.anchors) return last.shown;
    const previous = last.shown;
    // A further page only appends anchors, and a changed message keeps its thread: only the new are looked at.
    const threads = keepsAnchorThreads(last.anchors, anchors)
      ? withThreadsOf(previous.threads, anchors.slice(last.anchors.length))
      : withThreadsOf(NO_THREADS, anchors);
    const same = threads === previous.threads || sameThreads(threads, previous.threads);
    const shown = same ? previous : { threads, generation: threads.size === 0 ? 0 : ++lastGeneration };
    last = { anchors, shown };
    return shown;
  };
}

/** Every stored member, in any folder, of the threads the list shows; message writes refresh it. */
export function useCrossFolderThreadMembers(anchorEmails: readonly Email[]): readonly Email[] {
  const [shownThreadsOf] = useState(createShownThreads);
  const { threads, generation } = useMemo(() => shownThreadsOf(anchorEmails), [shownThreadsOf, anchorEmails]);
  const writes = useRef<WriteLog | null>(null);
  const last = useRef<MembersRead | null>(null);
  useEffect(() => () => writes.current?.stop(), []);
  const query = useDbQuery(
    // A number for the thread set, not the set itself: a key of thousands of
    // thread ids costs every render of the list its building and hashing.
    ["emails", CROSS_ACCOUNT, "thread-members", generation],
    async () => {
      const db = getDatabase();
      if (writes.current?.db !== db) {
        writes.current?.stop();
        writes.current = logWrites(db);
      }
      // Taken before the read: a write landing during it is read again by the next one.
      const log = writes.current;
      try {
        const read = await readMembers(db, threads, log.take(), last.current);
        last.current = read;
        return read.members;
      } catch (error) {
        log.lose();
        throw error;
      }
    },
    // While a further page's threads load, the rows keep the members read so far;
    // the read keeps every unchanged member's object itself.
    { enabled: generation !== 0 && hasDatabase(), keepPreviousData: true, structuralSharing: false },
  );
  return generation === 0 ? emptyEmails() : (query.data ?? emptyEmails());
}
