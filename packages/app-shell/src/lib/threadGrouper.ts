import type { Email } from "@corvanta/core/models/email";
import { mergeSortedRuns } from "@corvanta/core/utils/sortedMerge";

import { resolvedThreadId, threadGroupOf, type ThreadGroup } from "./threadGrouping";

/** Same arguments and the same rows, in the same order, as `groupEmailsByThread`. */
export type GroupThreads = (
  emails: readonly Email[],
  expandedIds: ReadonlySet<string>,
  crossFolderPool?: readonly Email[],
) => ThreadGroup[];

interface Member {
  email: Email;
  /** From the folder itself rather than the pool; the folder's copy wins. */
  local: boolean;
}

interface Thread {
  /** When the thread first appeared: equal times keep this order. */
  ordinal: number;
  members: Map<string, Member>;
  group: ThreadGroup | undefined;
}

interface GrouperState {
  emails: readonly Email[];
  pool: readonly Email[];
  expanded: ReadonlySet<string>;
  threads: Map<string, Thread>;
  localIds: Set<string>;
  poolByThread: Map<string, Email[]>;
  /** Threads holding a pool copy of a message id: the folder's copy arriving changes their row's message. */
  poolThreadsById: Map<string, Set<string>>;
  rows: ThreadGroup[];
}

/** What came since the state's inputs, where only pages, changed messages and refreshed pool copies came. */
interface Catch {
  /** Places in the messages holding another object of the same message and thread. */
  replaced: number[];
  /** Pool copies gone; the rest of the old pool is the new one's start, in order. */
  dropped: Email[];
  /** Where the new pool's own copies begin. */
  poolFrom: number;
}

/** Null when `emails` is not the state's messages, some changed in place, and more after them. */
function replacedPlaces(before: readonly Email[], emails: readonly Email[]): number[] | null {
  if (emails.length < before.length) return null;
  const replaced: number[] = [];
  for (let i = 0; i < before.length; i++) {
    const [was, now] = [before[i] as Email, emails[i] as Email];
    if (was === now) continue;
    if (was.id !== now.id || resolvedThreadId(was) !== resolvedThreadId(now)) return null;
    replaced.push(i);
  }
  return replaced;
}

/** The old pool's copies the new one dropped, when the rest of it starts the new one in order. */
function droppedCopies(
  before: readonly Email[],
  pool: readonly Email[],
): { dropped: Email[]; poolFrom: number } {
  const dropped: Email[] = [];
  let kept = 0;
  for (const copy of before) {
    if (pool[kept] === copy) kept++;
    else dropped.push(copy);
  }
  return { dropped, poolFrom: kept };
}

function catchUp(state: GrouperState, emails: readonly Email[], pool: readonly Email[]): Catch | null {
  const replaced = replacedPlaces(state.emails, emails);
  return replaced === null ? null : { replaced, ...droppedCopies(state.pool, pool) };
}

function emptyState(expanded: ReadonlySet<string>): GrouperState {
  return {
    emails: [],
    pool: [],
    expanded,
    threads: new Map(),
    localIds: new Set(),
    poolByThread: new Map(),
    poolThreadsById: new Map(),
    rows: [],
  };
}

/** Newest first; equal times in order of first appearance. */
function rowsBefore(threads: ReadonlyMap<string, Thread>) {
  const ordinalOf = (group: ThreadGroup) => threads.get(group.threadId)?.ordinal ?? 0;
  return (a: ThreadGroup, b: ThreadGroup) =>
    b.lastMessageAt.getTime() - a.lastMessageAt.getTime() || ordinalOf(a) - ordinalOf(b);
}

/**
 * Brings the state up to `emails` and `pool`, which extend the state's own:
 * only the threads the new messages touch are summed up again, and only their
 * rows move, so a further page costs what the page holds.
 */
function extend(
  state: GrouperState,
  emails: readonly Email[],
  pool: readonly Email[],
  expanded: ReadonlySet<string>,
  since: Catch,
) {
  const dirty = new Set<string>();
  const fresh: string[] = [];
  const addPoolCopy = (threadId: string, thread: Thread, email: Email) => {
    if (thread.members.has(email.id)) return;
    thread.members.set(email.id, { email, local: false });
    let holders = state.poolThreadsById.get(email.id);
    if (!holders) state.poolThreadsById.set(email.id, (holders = new Set()));
    holders.add(threadId);
    dirty.add(threadId);
  };

  // A changed message takes its old object's place among its thread's members.
  for (const i of since.replaced) {
    const [was, now] = [state.emails[i] as Email, emails[i] as Email];
    const threadId = resolvedThreadId(now);
    const thread = state.threads.get(threadId);
    if (thread?.members.get(now.id)?.email === was) thread.members.set(now.id, { email: now, local: true });
    dirty.add(threadId);
  }
  // A dropped pool copy leaves its thread, whose members then take the pool's remaining copies as a rebuild would.
  const poolChanged = new Set<string>();
  for (const copy of since.dropped) {
    const threadId = resolvedThreadId(copy);
    const copies = state.poolByThread.get(threadId);
    if (copies)
      state.poolByThread.set(
        threadId,
        copies.filter((held) => held !== copy),
      );
    poolChanged.add(threadId);
  }
  for (const threadId of poolChanged) {
    const thread = state.threads.get(threadId);
    if (!thread) continue;
    for (const [id, member] of thread.members) if (!member.local) thread.members.delete(id);
    for (const email of state.poolByThread.get(threadId) ?? []) addPoolCopy(threadId, thread, email);
    dirty.add(threadId);
  }

  for (let i = state.emails.length; i < emails.length; i++) {
    const email = emails[i] as Email;
    const threadId = resolvedThreadId(email);
    let thread = state.threads.get(threadId);
    if (!thread) {
      thread = { ordinal: state.threads.size, members: new Map(), group: undefined };
      state.threads.set(threadId, thread);
      fresh.push(threadId);
    }
    if (thread.members.get(email.id)?.local !== true) thread.members.set(email.id, { email, local: true });
    dirty.add(threadId);
    state.localIds.add(email.id);
    for (const holder of state.poolThreadsById.get(email.id) ?? []) dirty.add(holder);
  }
  // The pool joins after the folder's own messages, as in a rebuild; a thread new to
  // the list takes the copies the pool held already.
  for (const threadId of fresh) {
    const thread = state.threads.get(threadId) as Thread;
    for (const email of state.poolByThread.get(threadId) ?? []) addPoolCopy(threadId, thread, email);
  }
  for (let i = since.poolFrom; i < pool.length; i++) {
    const email = pool[i] as Email;
    const threadId = resolvedThreadId(email);
    let copies = state.poolByThread.get(threadId);
    if (!copies) state.poolByThread.set(threadId, (copies = []));
    copies.push(email);
    const thread = state.threads.get(threadId);
    if (thread) addPoolCopy(threadId, thread, email);
  }
  if (expanded !== state.expanded) {
    for (const threadId of state.expanded) if (!expanded.has(threadId)) dirty.add(threadId);
    for (const threadId of expanded) if (!state.expanded.has(threadId)) dirty.add(threadId);
  }

  const compare = rowsBefore(state.threads);
  const moved = new Set<ThreadGroup>();
  const added: ThreadGroup[] = [];
  for (const threadId of dirty) {
    const thread = state.threads.get(threadId);
    if (!thread) continue;
    if (thread.group) moved.add(thread.group);
    const members = [...thread.members.values()].map((member) => member.email);
    thread.group = threadGroupOf(threadId, members, state.localIds, expanded);
    if (thread.group) added.push(thread.group);
  }
  const kept = moved.size === 0 ? state.rows : state.rows.filter((row) => !moved.has(row));
  state.rows = mergeSortedRuns(kept, added.sort(compare), compare);
  state.emails = emails;
  state.pool = pool;
  state.expanded = expanded;
}

/**
 * A grouping that remembers the last call. When the messages only grew at
 * their end (a further page) or changed in place (a message's flags), and the
 * pool only lost copies and grew at its end (a refreshed thread), just the
 * threads those touch are rebuilt; anything else starts afresh. Either way
 * the rows equal `groupEmailsByThread` over the same arguments.
 */
export function createThreadGrouper(): GroupThreads {
  let state: GrouperState | null = null;
  return (emails, expandedIds, crossFolderPool = []) => {
    let since = state === null ? null : catchUp(state, emails, crossFolderPool);
    if (state === null || since === null) {
      state = emptyState(expandedIds);
      since = { replaced: [], dropped: [], poolFrom: 0 };
    }
    try {
      extend(state, emails, crossFolderPool, expandedIds, since);
    } catch (error) {
      // Half-applied state would give wrong rows later: the next call starts afresh.
      state = null;
      throw error;
    }
    return [...state.rows];
  };
}

/** One remembering grouping per account, made on first use. */
export function createAccountThreadGroupers(): (accountId: string) => GroupThreads {
  const groupers = new Map<string, GroupThreads>();
  return (accountId) => {
    let grouper = groupers.get(accountId);
    if (!grouper) groupers.set(accountId, (grouper = createThreadGrouper()));
    return grouper;
  };
}
