import { useEffect } from "react";

import { useAuthStore } from "../stores/authStore";
import { useInboxStore } from "../stores/inboxStore";
import { runFirstSync } from "../vault/vaultFacades";
import { resumeVaultOutboxAfterFirstSync } from "../vault/vaultSession";

function finishFirstSync(): void {
  useInboxStore.getState().setFirstSyncCompleted(true);
  // Sign-up paused the outbox: it now pushes against the vault it has read.
  resumeVaultOutboxAfterFirstSync();
}

/** The first sync after a sign-in; whatever its outcome, the store's first sync is then complete. */
export function runFirstSyncAfterSignIn(): Promise<void> {
  return Promise.resolve()
    .then(runFirstSync)
    .catch((error: unknown) =>
      console.warn("[useVaultPullOnSignIn] vault first-sync failed after sign-in:", error),
    )
    .finally(finishFirstSync);
}

const firstSyncNow = (): void => void runFirstSyncAfterSignIn();

/**
 * Each time the user becomes signed in (signed in at mount included), the vault's first sync runs; while
 * start-up still fills the store it waits for the end of it, if the user is still signed in then.
 */
export function useVaultPullOnSignIn(): void {
  useEffect(() => {
    let waitingForBootstrap: (() => void) | null = null;
    const stopWaiting = () => {
      waitingForBootstrap?.();
      waitingForBootstrap = null;
    };
    const onSignedIn = () => {
      if (useInboxStore.getState().bootstrapComplete) {
        firstSyncNow();
        return;
      }
      if (waitingForBootstrap) return;
      waitingForBootstrap = useInboxStore.subscribe((state) => {
        if (!state.bootstrapComplete) return;
        stopWaiting();
        if (useAuthStore.getState().status === "signed-in") firstSyncNow();
      });
    };
    if (useAuthStore.getState().status === "signed-in") onSignedIn();
    const unsubscribe = useAuthStore.subscribe((state, previous) => {
      if (state.status === "signed-in" && previous.status !== "signed-in") onSignedIn();
    });
    return () => {
      unsubscribe();
      stopWaiting();
    };
  }, []);
}
