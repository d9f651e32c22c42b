/** How long an optimistic flag change on this device outranks the server's view. */
export const LOCAL_FLAG_WRITE_GUARD_MS = 30_000;

/** When each message's flags were last changed here, forgotten once the guard has run out. */
function recentWrites() {
  const writes = new Map<string, number>();
  const keyOf = (accountId: string, emailId: string) => `${accountId}|${emailId}`;
  return {
    mark(accountId: string, emailId: string, at: number = Date.now()): void {
      writes.set(keyOf(accountId, emailId), at);
    },
    isRecent(accountId: string, emailId: string, now: number = Date.now()): boolean {
      const key = keyOf(accountId, emailId);
      const at = writes.get(key);
      if (at === undefined) return false;
      if (now - at < LOCAL_FLAG_WRITE_GUARD_MS) return true;
      writes.delete(key);
      return false;
    },
  };
}

const readAndStarWrites = recentWrites();
// Thread flags go through the action queue, not the mutation runner, so no local intent
// shields them while a server view taken before the change is still on its way in.
const threadFlagWrites = recentWrites();

export const markLocalFlagWrite = readAndStarWrites.mark;
export const isRecentLocalFlagWrite = readAndStarWrites.isRecent;
export const markLocalThreadFlagWrite = threadFlagWrites.mark;
export const isRecentLocalThreadFlagWrite = threadFlagWrites.isRecent;

/** The last turn asked for on each message, by account and id. */
const threadFlagTurns = new Map<string, Promise<unknown>>();

/**
 * Runs `task` once every thread flag write or envelope commit asked for
 * before it on any of the same messages has finished. A sync keeps the flags
 * of messages changed here from the rows it reads just before committing: a
 * change written in between would be overwritten with the value read before
 * it, and the press would seem lost. Taking turns makes each read-and-commit
 * and each local change whole; work on other messages does not wait.
 */
export function inThreadFlagTurn<T>(
  accountId: string,
  emailIds: readonly string[],
  task: () => Promise<T>,
): Promise<T> {
  const keys = [...new Set(emailIds.map((id) => JSON.stringify([accountId, id])))];
  const before = keys.flatMap((key) => threadFlagTurns.get(key) ?? []);
  const run = Promise.all(before).then(task);
  // A failed turn is its caller's to report, and does not hold up the next.
  const settled = run.then(
    () => undefined,
    () => undefined,
  );
  for (const key of keys) threadFlagTurns.set(key, settled);
  void settled.then(() => {
    for (const key of keys) if (threadFlagTurns.get(key) === settled) threadFlagTurns.delete(key);
  });
  return run;
}
