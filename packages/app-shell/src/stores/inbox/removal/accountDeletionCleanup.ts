/** The operations one account's local clean-up runs, in the order `runAccountDeletionCleanup` gives them. */
export interface AccountDeletionCleanupPorts {
  accountId: string;
  removeToken(): Promise<void>;
  deletePendingActionsForAccount(): Promise<void>;
  deleteAccountRow(): Promise<void>;
  deleteCalendarAdapterCacheEntry(): void;
  evictContactEngine(): void;
  unregisterAdapter(): void;
  drainPendingActionsForAccount(): Promise<void>;
  drainOutboxForAccount(): Promise<void>;
  purgeUnreferencedBlobsNow?: () => Promise<void>;
  markSearchAccountForDeletion?: () => Promise<void>;
  /** Removes up to `chunk` index entries of the account; true once none are left. */
  drainSearchDeletion?: (chunk: number) => Promise<boolean>;
  warn(message: string, error: unknown): void;
  /** The pause between search batches; a timer unless a test gives its own. */
  pause?: (ms: number) => Promise<void>;
}

export interface AccountDeletionCleanupResult {
  ok: boolean;
  errors: string[];
}

export const SEARCH_DRAIN_CHUNK = 200;
export const SEARCH_DRAIN_PAUSE_MS = 100;

const messageOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));
const timerPause = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/**
 * Runs every clean-up step of a removed account; a failing step never stops
 * the others. Answers the failures that can leave credentials or message
 * content behind, each already logged.
 */
export async function runAccountDeletionCleanup(ports: AccountDeletionCleanupPorts): Promise<string[]> {
  const { accountId } = ports;
  const errors: string[] = [];
  const logged = (step: string, error: unknown) =>
    ports.warn(`[accountDeletion] ${step} of ${accountId} failed:`, error);
  const reported = (step: string, prefix: string) => (error: unknown) => {
    logged(step, error);
    errors.push(prefix + messageOf(error));
  };
  const attempt = (step: string, run: () => void) => {
    try {
      run();
    } catch (error) {
      logged(step, error);
    }
  };

  attempt("calendar cache eviction", ports.deleteCalendarAdapterCacheEntry);
  attempt("contact engine eviction", ports.evictContactEngine);
  attempt("adapter unregistration", ports.unregisterAdapter);

  const quietly = (step: string, run: () => Promise<void>) =>
    Promise.resolve()
      .then(run)
      .catch((error: unknown) => logged(step, error));
  await Promise.all([
    Promise.resolve().then(ports.removeToken).catch(reported("credential purge", "Keychain purge failed: ")),
    quietly("pending-action delete", ports.deletePendingActionsForAccount).then(() =>
      Promise.resolve()
        .then(ports.deleteAccountRow)
        .catch(reported("account row delete", "Local cache cleanup failed: ")),
    ),
    quietly("action queue drain", ports.drainPendingActionsForAccount),
    quietly("outbox drain", ports.drainOutboxForAccount),
  ]);

  const { purgeUnreferencedBlobsNow, markSearchAccountForDeletion, drainSearchDeletion } = ports;
  if (purgeUnreferencedBlobsNow) {
    await purgeUnreferencedBlobsNow().catch(reported("blob sweep", "Blob cleanup failed: "));
  }
  if (markSearchAccountForDeletion) {
    await markSearchAccountForDeletion().catch(reported("search mark", "Search cleanup failed: "));
  }
  if (drainSearchDeletion) {
    const pause = ports.pause ?? timerPause;
    await (async () => {
      while (!(await drainSearchDeletion(SEARCH_DRAIN_CHUNK))) await pause(SEARCH_DRAIN_PAUSE_MS);
    })().catch(reported("search drain", "Search cleanup failed: "));
  }
  return errors;
}
