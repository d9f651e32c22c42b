import type { StoredAccount } from "@corvanta/core/models/storedAccount";

import { windowFillCutoffAt } from "./inbox/accountRegistrySlice";
import { useInboxStore } from "./inboxStore";

/** The older per-account window some stored records still carry in their settings. */
type WithBackfillWindow = StoredAccount & { settings?: { backfillWindowDays?: number } };

/** The retention-window cutoff (epoch ms) of an account's first fill, for the launch path that enqueues it. */
export function getWindowFillCutoffAtForStoredAccount(accountId: string, account: StoredAccount): number {
  const days = (account as WithBackfillWindow).settings?.backfillWindowDays;
  return windowFillCutoffAt(useInboxStore.getState(), accountId, days);
}
