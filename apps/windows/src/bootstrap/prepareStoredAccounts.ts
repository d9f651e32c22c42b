import { getStartupStep } from "@corvanta/app-shell/startup/startupSteps";
import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { getTokenStore } from "@corvanta/core/platform/tokenStore/tokenStoreRegistry";
import type { SyncClock } from "@corvanta/core/sync/clock";

import { logAccountDiagnostics } from "./accountDiagnostics";

export const BACKEND_PREWARM_BUDGET_MS = 750;

const DEFERRED_FAILURE =
  "[bootstrapWindows] deferred proactiveBackendRefreshIfStale failed (non-fatal); adapters will refresh on-demand via the 401 path:";
const EARLY_FAILURE =
  "[bootstrapWindows] proactiveBackendRefreshIfStale failed (non-fatal); adapters will refresh on-demand via the 401 path:";

/**
 * Gives the backend's token refresh 750 ms before the adapters are built;
 * past that the start goes on with the tokens it has, and the refresh
 * finishes on its own (adapters refresh on demand through the 401 path).
 */
export async function prepareStoredAccounts(
  accounts: StoredAccount[],
  clock: SyncClock,
): Promise<StoredAccount[]> {
  logAccountDiagnostics(accounts, "pre-prewarm");
  const prewarm = getStartupStep("backendTokenPrewarm");
  if (!prewarm) return accounts;

  let timedOut = false;
  let timer: unknown = null;
  const budget = new Promise<"timeout">((resolve) => {
    timer = clock.setTimeout(() => resolve("timeout"), BACKEND_PREWARM_BUDGET_MS);
  });
  const refresh = Promise.resolve()
    .then(prewarm)
    .then(
      () => "done" as const,
      (error: unknown) => {
        console.warn(timedOut ? DEFERRED_FAILURE : EARLY_FAILURE, error);
        return "failed" as const;
      },
    );
  const outcome = await Promise.race([refresh, budget]);
  clock.clearTimeout(timer);
  if (outcome === "timeout") {
    timedOut = true;
    console.warn("[bootstrapWindows] backend prewarm timed out; adapters will refresh on demand");
    return accounts;
  }
  if (outcome === "failed") return accounts;
  const reloaded = await getTokenStore().loadAll();
  logAccountDiagnostics(reloaded, "post-prewarm");
  return reloaded;
}
