import { getSignInSource, getVaultStartup } from "@corvanta/app-shell/startup/sessionSeams";
import { runStartupStep } from "@corvanta/app-shell/startup/startupSteps";
import { getTokenStore } from "@corvanta/core/platform/tokenStore/tokenStoreRegistry";

import { logAccountDiagnostics } from "./accountDiagnostics";

let recovering: Promise<void> | null = null;
let forcedSyncScheduled = false;

async function recoverOnce(logPrefix: string): Promise<void> {
  try {
    const accounts = await getTokenStore().loadAll();
    logAccountDiagnostics(accounts, "post-vault");
    try {
      await runStartupStep("fastmailAdapterRepair");
    } catch (error) {
      console.warn(`${logPrefix} Fastmail adapter repair failed:`, error);
    }
    if (accounts.some((account) => account.provider === "proton")) {
      await runStartupStep("deferredProtonUnlock");
      logAccountDiagnostics(await getTokenStore().loadAll(), "post-vault-unlock");
    }
  } catch (error) {
    console.warn(`${logPrefix} post-vault account recovery failed:`, error);
  }
}

/** After a vault apply: the accounts it brought, repaired and unlocked; one run at a time. */
export function runPostVaultRecovery(logPrefix: string): Promise<void> {
  recovering ??= recoverOnce(logPrefix).finally(() => {
    recovering = null;
  });
  return recovering;
}

function canSyncVault(): boolean {
  return getSignInSource().state() === "signed-in" && getVaultStartup()?.isUnlocked() === true;
}

async function forcedSync(logPrefix: string): Promise<void> {
  try {
    await getVaultStartup()?.runFirstSync();
    await runPostVaultRecovery(logPrefix);
  } catch (error) {
    console.warn(`${logPrefix} forced runFirstSync failed:`, error);
  }
}

/** The vault's sync once signed in with the vault unlocked: now, or the first time that holds. */
export function scheduleForcedVaultSync(logPrefix: string): void {
  if (forcedSyncScheduled) return;
  forcedSyncScheduled = true;
  if (canSyncVault()) {
    void forcedSync(logPrefix);
    return;
  }
  const unsubscribe = getSignInSource().subscribe((state) => {
    if (state !== "signed-in" || !canSyncVault()) return;
    unsubscribe();
    void forcedSync(logPrefix);
  });
}
