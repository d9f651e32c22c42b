import { isAbortError } from "../adapters/abort";
import { AdapterError, type AdapterErrorCategory } from "../adapters/adapterError";
import { getRetryAfterMs, isAuthError, isOfflineError } from "./errorClassifiers";
import type { AccountSyncStatus } from "./syncStatus";

export interface SyncFailureOutcome {
  patch: Partial<AccountSyncStatus>;
  /** Counts towards the auth circuit. */
  authFailure: boolean;
  /** Park the account for this long (before the cap). */
  cooldownMs: number | null;
  /** A cancellation: no error at all. */
  aborted: boolean;
  /** Expected to pass by itself or by a reconnect; otherwise worth an error report. */
  recoverable: boolean;
}

const RECOVERABLE: ReadonlySet<AdapterErrorCategory> = new Set(["auth", "offline", "transient", "quota"]);

function messageOf(err: unknown): string {
  if (err instanceof Error) return err.message;
  return typeof err === "string" ? err : String(err);
}

const outcome = (patch: Partial<AccountSyncStatus>, fields: Partial<SyncFailureOutcome> = {}) => ({
  patch,
  authFailure: false,
  cooldownMs: null,
  aborted: false,
  recoverable: true,
  ...fields,
});

/** How one failed pull or bootstrap shows on the status bus; the first matching rule wins. */
export function mapSyncFailure(err: unknown): SyncFailureOutcome {
  if (isAbortError(err) || (err instanceof AdapterError && err.category === "aborted")) {
    return outcome({ state: "idle" }, { aborted: true });
  }
  const lastError = messageOf(err);
  const offlineOrError = isOfflineError(err) ? "offline" : "error";
  if (err instanceof AdapterError) {
    const recoverable = RECOVERABLE.has(err.category) || isOfflineError(err);
    switch (err.category) {
      case "auth":
        return outcome({ state: "auth_required", lastError }, { authFailure: true });
      case "offline":
        return outcome({ state: "offline", lastError });
      case "quota":
        return outcome({ state: offlineOrError, lastError }, { cooldownMs: getRetryAfterMs(err) });
      default:
        return outcome({ state: offlineOrError, lastError }, { recoverable });
    }
  }
  if (isAuthError(err)) return outcome({ state: "auth_required", lastError }, { authFailure: true });
  return outcome({ state: offlineOrError, lastError }, { recoverable: isOfflineError(err) });
}
