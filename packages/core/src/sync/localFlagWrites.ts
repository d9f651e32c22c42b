/** How long an optimistic flag change on this device outranks the server's view. */
export const LOCAL_FLAG_WRITE_GUARD_MS = 30_000;

/**
 * When each message's flags were last changed here, forgotten once the guard
 * has run out. Kept per account and keyed by the message's own id, so a bulk
 * change of a thousand messages builds no key and reads the clock once.
 */
function recentWrites() {
  const writes = new Map<string, Map<string, number>>();
  const accountWrites = (accountId: string) => {
    let account = writes.get(accountId);
    if (!account) writes.set(accountId, (account = new Map()));
    return account;
  };
  return {
    mark(accountId: string, emailId: string, at: number = Date.now()): void {
      accountWrites(accountId).set(emailId, at);
    },
    markAll(accountId: string, emailIds: readonly string[], at: number = Date.now()): void {
      const account = accountWrites(accountId);
      for (const emailId of emailIds) account.set(emailId, at);
    },
    isRecent(accountId: string, emailId: string, now: number = Date.now()): boolean {
      const account = writes.get(accountId);
      const at = account?.get(emailId);
      if (at === undefined) return false;
      if (now - at < LOCAL_FLAG_WRITE_GUARD_MS) return true;
      account?.delete(emailId);
      return false;
    },
  };
}

const readAndStarWrites = recentWrites();
// Thread flags go through the action queue, not the mutation runner, so no local intent
// shields them while a server view taken before the change is still on its way in.
const threadFlagWrites = recentWrites();

export const markLocalFlagWrite = readAndStarWrites.mark;
export const markLocalFlagWrites = readAndStarWrites.markAll;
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
