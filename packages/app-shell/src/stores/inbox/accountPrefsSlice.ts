import type { InboxSliceCreator } from "./sliceTypes";

export { isUnifiedViewId as isViewId, VIEW_ID_PREFIX } from "../../lib/unifiedViews";

export interface RecentMoveTarget {
  mailboxId: string;
  at: number;
}

export type DevicePlatform = "macos" | "ios" | "android" | "linux" | "web" | "windows";

/**
 * The account and navigation state that is kept with the settings. The
 * account and focus actions that change it live with the account registry
 * and the focus slice; here is the state itself.
 */
export interface AccountPrefsSlice {
  accountOrder: readonly string[];
  focusedMailboxId: string | null;
  focusedAccountIdOfMailbox: string | null;
  expandedFolderIds: Readonly<Record<string, true>>;
  allInboxesExpanded: boolean;
  lastMoveTargetMailboxId: string | null;
  recentMoveTargets: readonly RecentMoveTarget[];
  deviceLabel: string | null;
  devicePlatform: DevicePlatform | null;
  firstSyncCompleted: boolean;
  declinedRemoteAccountIds: readonly string[];
  deviceOnlyDeletedAccountIds: ReadonlySet<string>;
  unifiedExcludedAccountIds: ReadonlySet<string>;
  pendingLocalAccountDeletes: ReadonlySet<string>;
  toggleAllInboxesExpanded(): void;
}

export const createAccountPrefsSlice: InboxSliceCreator<AccountPrefsSlice> = (set, get) => ({
  accountOrder: [],
  focusedMailboxId: null,
  focusedAccountIdOfMailbox: null,
  expandedFolderIds: {},
  allInboxesExpanded: true,
  lastMoveTargetMailboxId: null,
  recentMoveTargets: [],
  deviceLabel: null,
  devicePlatform: null,
  firstSyncCompleted: false,
  declinedRemoteAccountIds: [],
  deviceOnlyDeletedAccountIds: new Set(),
  unifiedExcludedAccountIds: new Set(),
  pendingLocalAccountDeletes: new Set(),
  toggleAllInboxesExpanded: () => set({ allInboxesExpanded: !get().allInboxesExpanded }),
});
