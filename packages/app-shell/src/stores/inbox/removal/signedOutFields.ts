import type { InboxState } from "../inboxState";
import { CLEARED_SELECTION } from "../selectionModel";

/**
 * The store after a sign-out from the backend account, with new empty
 * collections (the initial state's may have been changed in place).
 * `bootstrapComplete` and the device's preferences stay: sign-out does not
 * undo that this process loaded the local accounts, and a reset flag would
 * keep a later sign-in's vault pull from being applied.
 */
export function signedOutFields(): Partial<InboxState> {
  return {
    accounts: [],
    googleAccountsForAvatar: [],
    owaAccountsByDomain: {},
    accountOrder: [],
    draggingAccountId: null,
    accountDragPos: null,
    accountDropIndex: null,
    account: null,
    adapter: null,
    focusedMailboxId: null,
    focusedAccountIdOfMailbox: null,
    expandedFolderIds: {},
    ...CLEARED_SELECTION,
    selectedEmailIds: [],
    selectedThreadRefs: [],
    currentListOrder: [],
    expandedThreadIdsByMailbox: new Map(),
    cachedSelectedEmailContent: null,
    syncStatusByAccount: new Map(),
    bulkDeleteProgress: null,
    pushDisabledAccountIds: new Set(),
    compose: null,
    minimizedDrafts: [],
    contextMenu: null,
    prompt: null,
    attachmentPreview: null,
    toasts: [],
    foldersHiddenEmailIds: new Map(),
    pendingRemoteAccountAdds: [],
    declinedRemoteAccountIds: [],
    approvedRemoteAccountIds: [],
    pendingLocalAccountDeletes: new Set(),
    deviceOnlyDeletedAccountIds: new Set(),
    unifiedExcludedAccountIds: new Set(),
    defaultAccountId: null,
    lastActiveAccountId: null,
    mailSeenInboxReceivedAtByAccount: {},
    pendingLinkConfirm: null,
    firstSyncCompleted: false,
  };
}
