import type { InboxState } from "../stores/inboxStore";

export type PersistedSettings = Record<string, unknown>;

function sorted(set: ReadonlySet<string>): string[] {
  return [...set].sort();
}

/**
 * The settings object built from a store state: every key the store owns, in
 * the object's own order. The carried keys of other stores are never produced.
 */
export function snapshotOfState(state: InboxState): PersistedSettings {
  const hasShortcuts = Object.keys(state.shortcutOverrides).length > 0 || state.shortcutPreset !== "corvanta";
  return {
    themeMode: state.themeMode,
    themeVariant: state.themeVariant,
    openTrackingEnabled: state.openTrackingEnabled,
    openTrackingNotifyUnconfirmed: state.openTrackingNotifyUnconfirmed,
    accountOrder: state.accountOrder,
    autoLoadRemoteImages: state.autoLoadRemoteImages,
    autoDownloadAttachments: state.autoDownloadAttachments,
    remoteContentMode: state.remoteContentMode,
    confirmExternalLinks: state.confirmExternalLinks,
    senderAvatars: state.senderAvatars,
    showUnifiedAccountAddress: state.showUnifiedAccountAddress,
    sidebarCollapsed: state.sidebarCollapsed,
    showMobileReaderNavArrows: state.showMobileReaderNavArrows,
    showCalendar: state.showCalendar,
    showContacts: state.showContacts,
    defaultToUnifiedInbox: state.defaultToUnifiedInbox,
    ...(state.unifiedInboxName !== undefined ? { unifiedInboxName: state.unifiedInboxName } : {}),
    darkEmailBackgrounds: state.darkEmailBackgrounds,
    snoozeTimes: state.snoozeTimes,
    autoArchiveAfterReply: state.autoArchiveAfterReply,
    autoArchiveAfterForward: state.autoArchiveAfterForward,
    messageFont: state.messageFont,
    timeFormat: state.timeFormat,
    weekStart: state.weekStart,
    mobileListDensity: state.mobileListDensity,
    mobileSenderIconsHidden: state.mobileSenderIconsHidden,
    mobileListStrongEdges: state.mobileListStrongEdges,
    mobileBoldAccountColors: state.mobileBoldAccountColors,
    calendarColorOverrides: state.calendarColorOverrides,
    focusedMailboxId: state.focusedMailboxId,
    focusedAccountIdOfMailbox: state.focusedAccountIdOfMailbox,
    expandedFolderIds: state.expandedFolderIds,
    allInboxesExpanded: state.allInboxesExpanded,
    sidebarWidth: state.sidebarWidth,
    messageListWidth: state.messageListWidth,
    readingPanePosition: state.readingPanePosition,
    readingPaneHeight: state.readingPaneHeight,
    afterTriage: state.afterTriage,
    desktopLayoutOnLargeScreens: state.desktopLayoutOnLargeScreens,
    autoMarkReadSeconds: state.autoMarkReadSeconds,
    eventRemindersEnabled: state.eventRemindersEnabled,
    calendarTrayEnabled: state.calendarTrayEnabled,
    eventReminderDefaultMinutes: state.eventReminderDefaultMinutes,
    ...(hasShortcuts
      ? { shortcuts: { overrides: state.shortcutOverrides, preset: state.shortcutPreset } }
      : {}),
    ...(state.instantSyncAndroid ? { notifications: { instantSyncAndroid: true } } : {}),
    threadingEnabled: state.threadingEnabled,
    lastMoveTargetMailboxId: state.lastMoveTargetMailboxId,
    launchAtLoginEnabled: state.launchAtLoginEnabled,
    closeToTrayHintShown: state.closeToTrayHintShown,
    mailSeenInboxReceivedAtByAccount: state.mailSeenInboxReceivedAtByAccount,
    recentMoveTargets: state.recentMoveTargets,
    offlineModeEnabled: state.offlineModeEnabled,
    offlineRetentionPreset: state.offlineRetentionPreset,
    offlineRetentionByAccountId: state.offlineRetentionByAccountId,
    backgroundDownload: state.backgroundDownload,
    maxStorageMb: state.maxStorageMb,
    wifiOnlySync: state.wifiOnlySync,
    swipeConfig: state.swipeConfig,
    swipeLeftAction: state.swipeLeftAction,
    swipeRightAction: state.swipeRightAction,
    appLockEnabled: state.appLockEnabled,
    hiddenCalendarIds: state.hiddenCalendarIds,
    defaultAccountId: state.defaultAccountId,
    ...(Object.keys(state.defaultCalendarAccountByEmailAccount).length > 0
      ? { defaultCalendarAccountByEmailAccount: state.defaultCalendarAccountByEmailAccount }
      : {}),
    rememberLastActiveAccount: state.rememberLastActiveAccount,
    lastActiveAccountId: state.lastActiveAccountId,
    deviceLabel: state.deviceLabel,
    devicePlatform: state.devicePlatform,
    firstSyncCompleted: state.firstSyncCompleted,
    declinedRemoteAccountIds: state.declinedRemoteAccountIds,
    // Always written, even empty: an omitted key would let an older stored list survive.
    deviceOnlyDeletedAccountIds: sorted(state.deviceOnlyDeletedAccountIds),
    unifiedExcludedAccountIds: sorted(state.unifiedExcludedAccountIds),
    pendingLocalAccountDeletes: sorted(state.pendingLocalAccountDeletes),
  };
}

/** The keys that travel between the user's devices through the account vault. */
export const VAULT_SETTINGS_KEYS = [
  "openTrackingEnabled",
  "openTrackingNotifyUnconfirmed",
  "accountOrder",
  "autoLoadRemoteImages",
  "autoDownloadAttachments",
  "remoteContentMode",
  "confirmExternalLinks",
  "senderAvatars",
  "defaultToUnifiedInbox",
  "unifiedInboxName",
  "darkEmailBackgrounds",
  "snoozeTimes",
  "autoArchiveAfterReply",
  "autoArchiveAfterForward",
  "messageFont",
  "timeFormat",
  "weekStart",
  "calendarColorOverrides",
  "readingPanePosition",
  "autoMarkReadSeconds",
  "mailSeenInboxReceivedAtByAccount",
  "swipeConfig",
  "hiddenCalendarIds",
  "defaultAccountId",
  "defaultCalendarAccountByEmailAccount",
] as const;

/**
 * The cross-device subset of a state; the two calendar maps are always sent,
 * so clearing the last entry on one device reaches the others.
 */
export function toVaultSettingsPatchFromState(state: InboxState): PersistedSettings {
  const snapshot = snapshotOfState(state);
  const patch: PersistedSettings = {};
  for (const key of VAULT_SETTINGS_KEYS) if (snapshot[key] !== undefined) patch[key] = snapshot[key];
  patch.hiddenCalendarIds ??= {};
  patch.calendarColorOverrides ??= {};
  return patch;
}
