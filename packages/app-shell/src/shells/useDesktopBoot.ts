import { useEffect } from "react";

import { loadSettings } from "../settings";
import { applyBootstrapEntriesToStore } from "../startup/applyEntries";
import type { BootstrapResult, BootstrapSelectionSettings } from "../startup/bootstrapTypes";
import { selectBootstrapDefaultEntry } from "../startup/defaultEntry";
import { runBootstrapFirstSync } from "../startup/firstSync";
import { seedBootstrapSeenCursors } from "../startup/seenCursors";
import { useInboxStore } from "../stores/inboxStore";
import { useAuthStore } from "../stores/authStore";

export const UNIFIED_INBOX_VIEW = "__view__all-inboxes";

async function selectionSettings(): Promise<BootstrapSelectionSettings> {
  try {
    return (await loadSettings()) as BootstrapSelectionSettings;
  } catch {
    return {};
  }
}

/**
 * Runs start-up once per bootstrap function: the sign-in check beside the
 * account bootstrap, the accounts into the store, then the first vault sync.
 * Unmounting cancels every later step.
 */
export function useDesktopBoot(
  bootstrap: () => Promise<BootstrapResult>,
  onResult: (result: BootstrapResult) => void,
): void {
  useEffect(() => {
    let cancelled = false;
    const hydratePromise = Promise.resolve().then(() => useAuthStore.getState().hydrate());
    const chain = async () => {
      const result = await bootstrap();
      if (cancelled) return;
      const store = useInboxStore.getState();
      if (result.kind === "ready") {
        const settings = await selectionSettings();
        if (cancelled) return;
        const defaultEntry = selectBootstrapDefaultEntry(result.entries, settings);
        // Mail that arrives during start-up counts as new to the notifier.
        seedBootstrapSeenCursors(result.entries);
        applyBootstrapEntriesToStore(result.entries, { defaultEntry, refreshIdentities: true });
        if (settings.defaultToUnifiedInbox === true) store.setFocusedMailboxId(UNIFIED_INBOX_VIEW, null);
      }
      if (result.kind === "error") console.error("[bootstrap] start-up failed:", result.message);
      // Before the vault sync, which refuses to apply into an unfinished start-up.
      if (result.kind !== "error") store.setBootstrapComplete(true);
      onResult(result);
      await runBootstrapFirstSync({
        hydratePromise,
        isCancelled: () => cancelled,
        onHydrateError: (error) => console.warn("[bootstrap] authStore.hydrate failed:", error),
        onFirstSyncError: (error) =>
          console.warn("[bootstrap] vault first-sync failed; continuing with local state:", error),
      });
    };
    chain().catch((error: unknown) => console.error("[bootstrap] startup chain failed:", error));
    return () => {
      cancelled = true;
    };
    // The chain runs once per bootstrap function; `onResult` is a state setter.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [bootstrap]);
}
