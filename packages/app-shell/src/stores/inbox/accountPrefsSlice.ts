import type { InboxSliceCreator } from "./sliceTypes";

export const VIEW_ID_PREFIX = "__view__";

export function isViewId(id: string | null): boolean {
  return id !== null && id.startsWith(VIEW_ID_PREFIX);
}

export interface RecentMoveTarget {
  mailboxId: string;
  at: number;
}

export type DevicePlatform = "macos" | "ios" | "android" | "linux" | "web" | "windows";

/**
 * The account and navigation state that is kept with the settings. The
 * account and focus actions that change it live with the account registry;
 * here is the state itself and the plain focus change that the settings
 * rules need.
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
  /** A view id ("__view__…") never has an owner. */
  setFocusedMailboxId(id: string | null, accountId: string | null): void;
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
  setFocusedMailboxId: (id, accountId) =>
    set({ focusedMailboxId: id, focusedAccountIdOfMailbox: isViewId(id) ? null : accountId }),
  toggleAllInboxesExpanded: () => set({ allInboxesExpanded: !get().allInboxesExpanded }),
});
