import { isAccountLockedError } from "@corvanta/app-shell/lib/accountLockedError";
import type { BootstrapResult } from "@corvanta/app-shell/startup/bootstrapTypes";
import { tryGetReconciler } from "@corvanta/app-shell/startup/reconcilerRegistry";
import { getVaultStartup } from "@corvanta/app-shell/startup/sessionSeams";
import { runGuardedStartupStep, runStartupStep } from "@corvanta/app-shell/startup/startupSteps";
import { createAdapterFor } from "@corvanta/core/platform/adapterFactory";
import { getTokenStore } from "@corvanta/core/platform/tokenStore/tokenStoreRegistry";
import { type SyncClock, systemClock } from "@corvanta/core/sync/clock";
import { openWindowsSearchDatabase } from "@corvanta/database/openSearchIndex";
import { bootstrapDesktopShell } from "@corvanta/desktop-shared/bootstrap/bootstrapDesktopShell";
import { bootstrapWeb } from "@corvanta/web/bootstrap/bootstrapWeb";

import { openMailStoreForBootstrap } from "./earlyMailStore";
import { prepareStoredAccounts } from "./prepareStoredAccounts";
import { runPostVaultRecovery, scheduleForcedVaultSync } from "./vaultRecovery";

const LOG_PREFIX = "[bootstrapWindows]";

let vaultApplyListener: (() => void) | null = null;

function listenForVaultApplies(): void {
  if (vaultApplyListener) return;
  const vault = getVaultStartup();
  if (!vault) return;
  vaultApplyListener = vault.onApplyComplete(() => void runPostVaultRecovery(LOG_PREFIX));
}

/** The main window's bootstrap. */
export function bootstrapWindows(options: { clock?: SyncClock } = {}): Promise<BootstrapResult> {
  const clock = options.clock ?? systemClock;
  listenForVaultApplies();
  return bootstrapDesktopShell({
    logPrefix: LOG_PREFIX,
    bootstrapWeb: (overrides) => bootstrapWeb({ ...overrides, clock }),
    openDatabase: openMailStoreForBootstrap,
    openSearchDatabase: () => openWindowsSearchDatabase(),
    // Absent when the shared bootstrap failed before starting it.
    hydrateReconciler: async () => tryGetReconciler()?.hydrate(),
    scheduleForcedVaultSync,
    initEventReminders: () => void runGuardedStartupStep("desktopReminders"),
    initSenderAvatars: () => runStartupStep("desktopSenderAvatars"),
    loadStoredAccounts: () => getTokenStore().loadAll(),
    prepareStoredAccounts: (accounts) => prepareStoredAccounts(accounts, clock),
    scheduleDeferredProtonUnlock: () => void runGuardedStartupStep("deferredProtonUnlock"),
    createAdapterFor,
    isAccountLockedError,
    warn: (message, error) => console.warn(message, error),
  });
}
