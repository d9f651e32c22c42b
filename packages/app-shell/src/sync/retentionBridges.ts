import {
  janitorAgeCutoffMsFromDays,
  resolveOfflineRetentionDays,
  resolveSearchIndexRetentionDays,
} from "@corvanta/core/utils/offlineRetention";

import { useInboxStore } from "../stores/inboxStore";

/** The user's offline settings, read from the inbox store where the settings live. */
const settings = () => useInboxStore.getState();

const BYTES_PER_MB = 1_048_576;

export function getSearchBackfillRetentionDays(): number | null {
  const { offlineModeEnabled, offlineRetentionPreset } = settings();
  return resolveSearchIndexRetentionDays({
    offlineModeEnabled,
    globalPreset: offlineRetentionPreset,
    mobileDefaultDaysWhenOff: null,
  });
}

/** Null when offline mode is off: nothing is age-pruned then. */
export function getJanitorEmailRetentionCutoffMs(accountId: string): number | null {
  const { offlineModeEnabled, offlineRetentionPreset, offlineRetentionByAccountId } = settings();
  if (!offlineModeEnabled) return null;
  const days = resolveOfflineRetentionDays({
    offlineModeEnabled,
    globalPreset: offlineRetentionPreset,
    accountOverride: offlineRetentionByAccountId[accountId],
  });
  return janitorAgeCutoffMsFromDays(days);
}

/** No cap (null) is the largest safe size. */
export function getJanitorSizeCapBytes(): number {
  const { maxStorageMb } = settings();
  return maxStorageMb === null ? Number.MAX_SAFE_INTEGER : maxStorageMb * BYTES_PER_MB;
}
