import type { StoredAccount } from "@corvanta/core/models/storedAccount";

import { backfillWindowDaysOf, windowFillCutoffAt } from "./inbox/accountRegistrySlice";
import { useInboxStore } from "./inboxStore";

/** The retention-window cutoff (epoch ms) of an account's first fill, for the launch path that enqueues it. */
export function getWindowFillCutoffAtForStoredAccount(accountId: string, account: StoredAccount): number {
  return windowFillCutoffAt(useInboxStore.getState(), accountId, backfillWindowDaysOf(account));
}
