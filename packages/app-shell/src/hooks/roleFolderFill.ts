import { neighbour } from "../stores/inbox/inboxNeighbours";
import { getSyncEngine, hasSyncEngine } from "../startup/syncEngineRegistry";

export const EAGER_SENT_DELAY_MS = 15_000;
export const ACTIVE_RECHECK_MS = 2_500;

// Per run of the page: each folder is asked for once, whatever the screens do.
const asked = new Set<string>();

const keyOf = (accountId: string, mailboxId: string) => `${accountId}|${mailboxId}`;

/** Asks the engine to fill a folder the first bootstrap skipped; at most once per run, again after a failure. */
export function fillRoleFolder(accountId: string, mailboxId: string): void {
  const key = keyOf(accountId, mailboxId);
  if (asked.has(key) || !hasSyncEngine()) return;
  asked.add(key);
  getSyncEngine()
    .hydrateRoleFolder(accountId, mailboxId)
    .catch((error: unknown) => {
      asked.delete(key);
      console.warn(`[useEmails] filling ${mailboxId} of ${accountId} failed:`, error);
    });
}

/**
 * Fills the Sent folder once the user has been idle a while, so their own
 * replies count in the visible threads. The returned function cancels it
 * (and forgets the folder) when it has not run yet.
 */
export function scheduleSentFill(accountId: string, mailboxId: string): () => void {
  const key = keyOf(accountId, mailboxId);
  if (asked.has(key)) return () => undefined;
  asked.add(key);
  let timer: ReturnType<typeof setTimeout> | undefined;
  let done = false;
  const attempt = () => {
    if (neighbour("userActivity")?.() === "active") {
      timer = setTimeout(attempt, ACTIVE_RECHECK_MS);
      return;
    }
    done = true;
    asked.delete(key);
    fillRoleFolder(accountId, mailboxId);
  };
  timer = setTimeout(attempt, EAGER_SENT_DELAY_MS);
  return () => {
    if (done) return;
    clearTimeout(timer);
    asked.delete(key);
  };
}

/** Tests start each case from a fresh run. */
export function resetRoleFolderFills(): void {
  asked.clear();
}
