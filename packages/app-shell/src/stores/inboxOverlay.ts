import type { InboxState } from "./inboxStore";
import { useInboxStore } from "./inboxStore";

/**
 * The store fields that put a full-window overlay over the inbox. The account
 * reconnect and unlock flows and the vault merge prompt add their fields when
 * they land; until then they read as absent.
 */
export type InboxOverlayFlags = Pick<InboxState, "showAddAccount" | "showSettings" | "attachmentPreview"> & {
  reconnectingAccountId?: string | null;
  unlockingAccountId?: string | null;
  vaultMergePrompt?: unknown;
};

export function inboxOverlayActive(state: InboxOverlayFlags): boolean {
  return (
    state.showAddAccount ||
    state.showSettings ||
    (state.reconnectingAccountId ?? null) !== null ||
    (state.unlockingAccountId ?? null) !== null ||
    state.attachmentPreview !== null ||
    (state.vaultMergePrompt ?? null) !== null
  );
}

export function useInboxOverlayActive(): boolean {
  return useInboxStore(inboxOverlayActive);
}

export function useReadingPaneActive(): boolean {
  return !useInboxOverlayActive();
}
