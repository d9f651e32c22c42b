import { createLogger } from "@corvanta/core/observability/logger";
import { isVaultUnlocked, subscribeVaultUnlocked } from "@corvanta/core/platform/vault/vaultCrypto";

import { registerDesktopVault } from "../shells/desktopVault";
import { registerVaultStartup } from "../startup/sessionSeams";
import { registerAuthLifecycleHooks } from "../stores/auth/authHooks";
import { useAuthStore } from "../stores/authStore";
import { applyVaultPull } from "./vaultApply";
import {
  hasVaultLockedDeferredDrop,
  resetVaultApplyDrops,
  subscribeVaultApplyDrops,
} from "./vaultApplyDrops";
import { hasCompleteVaultApply, resetVaultApplyRun, subscribeVaultApplyComplete } from "./vaultApplyRun";
import {
  applyVaultPullToStore,
  pullVault,
  registerApplyVaultPullToStore,
  registerPullVault,
  registerRunFirstSync,
  runFirstSync,
} from "./vaultFacades";
import { resetRunFirstSyncForSignOut, runFirstSyncOnce } from "./vaultFirstSync";
import { pullVaultNow, resetVaultPullForSignOut } from "./vaultPull";
import { pauseVaultOutboxUntilFirstSync } from "./vaultSession";

const log = createLogger("corvanta.vault.apply");

const isSignedIn = (): boolean => useAuthStore.getState().status === "signed-in";

/** Pulls the vault and applies what it brings; a null pull changes nothing. */
export async function pullAndApplyVault(): Promise<void> {
  const pulled = await pullVault();
  if (pulled) await applyVaultPullToStore(pulled);
}

/** Accounts deferred while locked come in now, also when an earlier apply of this run was complete. */
function repullAfterUnlock(): void {
  if ((hasCompleteVaultApply() && !hasVaultLockedDeferredDrop()) || !isSignedIn()) return;
  pullAndApplyVault().catch((error: unknown) =>
    log.warn(
      `[vaultApply] post-unlock re-pull failed: ${error instanceof Error ? error.message : String(error)}`,
    ),
  );
}

/** Sign-out: the next user starts with a snapshot, a fresh run and no drop records. */
export function resetVaultApplyForSignOut(): void {
  resetRunFirstSyncForSignOut();
  resetVaultPullForSignOut();
  resetVaultApplyRun();
  resetVaultApplyDrops();
}

let initialised = false;

/** Registers the pull, the apply and the first sync once, and re-pulls whenever the vault opens. */
export function initVaultApply(): void {
  if (initialised) return;
  initialised = true;
  registerPullVault(pullVaultNow);
  registerApplyVaultPullToStore(applyVaultPull);
  registerRunFirstSync(runFirstSyncOnce);
  registerVaultStartup({
    isUnlocked: isVaultUnlocked,
    runFirstSync,
    onApplyComplete: subscribeVaultApplyComplete,
  });
  registerDesktopVault({
    isUnlocked: isVaultUnlocked,
    hasLockedDeferred: hasVaultLockedDeferredDrop,
    // Runs while signed in only: a signed-out device has no vault to read.
    pullDelta: async () => {
      if (isSignedIn()) await pullAndApplyVault();
    },
    subscribe(listener) {
      const unsubscribes = [
        subscribeVaultUnlocked(listener),
        subscribeVaultApplyDrops(() => listener()),
        subscribeVaultApplyComplete(listener),
        useAuthStore.subscribe(() => listener()),
      ];
      return () => unsubscribes.forEach((unsubscribe) => unsubscribe());
    },
  });
  registerAuthLifecycleHooks({
    forgetFirstSync: resetVaultApplyForSignOut,
    pauseVaultOutboxUntilFirstSync,
  });
  subscribeVaultUnlocked(repullAfterUnlock);
}
