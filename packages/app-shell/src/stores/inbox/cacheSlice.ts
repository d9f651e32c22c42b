import type { AccountSyncStatus } from "@corvanta/core/sync/syncStatus";

import { type CachedEmailContent, sameEmailContent, sameSyncStatus } from "./cacheEquality";
import type { InboxSliceCreator } from "./sliceTypes";

export interface CacheSlice {
  cachedSelectedEmailContent: CachedEmailContent | null;
  syncStatusByAccount: ReadonlyMap<string, AccountSyncStatus>;
  pushDisabledAccountIds: ReadonlySet<string>;
  setCachedEmailContent(content: CachedEmailContent | null): void;
  setCachedSyncStatus(accountId: string, status: AccountSyncStatus): void;
  setPushDisabled(accountId: string, disabled: boolean): void;
}

/** Database-derived state the store keeps: the selected message's content and each account's sync status. */
export const createInboxStoreCacheSlice: InboxSliceCreator<CacheSlice> = (set, get) => ({
  cachedSelectedEmailContent: null,
  syncStatusByAccount: new Map(),
  pushDisabledAccountIds: new Set(),
  setCachedEmailContent: (content) => {
    if (sameEmailContent(get().cachedSelectedEmailContent, content)) return;
    set({ cachedSelectedEmailContent: content });
  },
  setCachedSyncStatus: (accountId, status) => {
    const current = get().syncStatusByAccount;
    const previous = current.get(accountId);
    if (previous && sameSyncStatus(previous, status)) return;
    set({ syncStatusByAccount: new Map(current).set(accountId, status) });
  },
  setPushDisabled: (accountId, disabled) => {
    const current = get().pushDisabledAccountIds;
    if (current.has(accountId) === disabled) return;
    const next = new Set(current);
    if (disabled) next.add(accountId);
    else next.delete(accountId);
    set({ pushDisabledAccountIds: next });
  },
});
