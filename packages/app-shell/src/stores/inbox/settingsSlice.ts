import { DEFAULT_SNOOZE_TIMES, type SnoozeTimes } from "@corvanta/core/utils/snoozeTimes";

import type { Binding, ShortcutOverrides, ShortcutPresetId } from "../../shortcuts/bindingTypes";
import { offlineRetentionOf, refillWidenedWindows } from "./offlineWindowFill";
import type { OfflineRetentionPreset, SettingsFields, SwipeAction, SwipeSlot } from "./settingsTypes";
import type { InboxSliceCreator } from "./sliceTypes";

export const UNIFIED_INBOX_VIEW_ID = "__view__all-inboxes";
const CALENDAR_VIEW_ID = "__view__calendar";
const CONTACTS_VIEW_ID = "__view__contacts";
const UNIFIED_INBOX_NAME_MAX = 60;
const AUTO_MARK_READ_MAX_SECONDS = 60;
const REMINDER_MAX_MINUTES = 1440;
const DEFAULT_REMINDER_MINUTES = 10;

export const DEFAULT_SETTINGS: Readonly<SettingsFields> = {
  themeMode: "system",
  themeVariant: "default",
  openTrackingEnabled: true,
  openTrackingNotifyUnconfirmed: false,
  remoteContentMode: "block",
  autoLoadRemoteImages: false,
  autoDownloadAttachments: false,
  confirmExternalLinks: true,
  senderAvatars: true,
  darkEmailBackgrounds: false,
  autoArchiveAfterReply: false,
  autoArchiveAfterForward: false,
  snoozeTimes: DEFAULT_SNOOZE_TIMES,
  showUnifiedAccountAddress: true,
  unifiedInboxName: undefined,
  sidebarCollapsed: false,
  showCalendar: true,
  showContacts: true,
  defaultToUnifiedInbox: false,
  messageFont: "system",
  timeFormat: "auto",
  weekStart: "auto",
  defaultAccountId: null,
  defaultCalendarAccountByEmailAccount: {},
  rememberLastActiveAccount: true,
  lastActiveAccountId: null,
  autoMarkReadSeconds: 1,
  mailSeenInboxReceivedAtByAccount: {},
  launchAtLoginEnabled: false,
  closeToTrayHintShown: false,
  shortcutOverrides: {},
  shortcutPreset: "corvanta",
  eventRemindersEnabled: true,
  eventReminderDefaultMinutes: DEFAULT_REMINDER_MINUTES,
  calendarTrayEnabled: true,
  hiddenCalendarIds: {},
  calendarColorOverrides: {},
  threadingEnabled: true,
  offlineModeEnabled: true,
  offlineRetentionPreset: "3m",
  offlineRetentionByAccountId: {},
  backgroundDownload: true,
  maxStorageMb: 2048,
  wifiOnlySync: false,
  swipeConfig: { rightShort: "archive", rightLong: "none", leftShort: "trash", leftLong: "none" },
  swipeLeftAction: "archive",
  swipeRightAction: "trash",
  showMobileReaderNavArrows: false,
  mobileListDensity: "comfortable",
  mobileSenderIconsHidden: false,
  mobileListStrongEdges: false,
  mobileBoldAccountColors: false,
  instantSyncAndroid: false,
  appLockEnabled: false,
  desktopLayoutOnLargeScreens: true,
};

type Setter<K extends keyof SettingsFields> = (value: SettingsFields[K]) => void;

export interface SettingsActions {
  setThemeMode: Setter<"themeMode">;
  setThemeVariant: Setter<"themeVariant">;
  setOpenTrackingEnabled: Setter<"openTrackingEnabled">;
  setOpenTrackingNotifyUnconfirmed: Setter<"openTrackingNotifyUnconfirmed">;
  setRemoteContentMode: Setter<"remoteContentMode">;
  setAutoLoadRemoteImages: Setter<"autoLoadRemoteImages">;
  setAutoDownloadAttachments: Setter<"autoDownloadAttachments">;
  setConfirmExternalLinks: Setter<"confirmExternalLinks">;
  setSenderAvatars: Setter<"senderAvatars">;
  setDarkEmailBackgrounds: Setter<"darkEmailBackgrounds">;
  setAutoArchiveAfterReply: Setter<"autoArchiveAfterReply">;
  setAutoArchiveAfterForward: Setter<"autoArchiveAfterForward">;
  setSnoozeTimes: (times: SnoozeTimes) => void;
  setShowUnifiedAccountAddress: Setter<"showUnifiedAccountAddress">;
  setUnifiedInboxName: (name: string | undefined) => void;
  setSidebarCollapsed: Setter<"sidebarCollapsed">;
  setShowCalendar: Setter<"showCalendar">;
  setShowContacts: Setter<"showContacts">;
  setDefaultToUnifiedInbox: Setter<"defaultToUnifiedInbox">;
  setMessageFont: Setter<"messageFont">;
  setTimeFormat: Setter<"timeFormat">;
  setWeekStart: Setter<"weekStart">;
  setDefaultAccountId: Setter<"defaultAccountId">;
  setDefaultCalendarAccountForEmailAccount: (
    emailAccountId: string,
    calendarAccountId: string | null,
  ) => void;
  setRememberLastActiveAccount: Setter<"rememberLastActiveAccount">;
  setLastActiveAccountId: Setter<"lastActiveAccountId">;
  setAutoMarkReadSeconds: (seconds: number) => void;
  setMailSeenInboxReceivedAtByAccount: (map: Readonly<Record<string, number>>) => void;
  setLaunchAtLoginEnabled: Setter<"launchAtLoginEnabled">;
  setCloseToTrayHintShown: Setter<"closeToTrayHintShown">;
  setShortcutOverrides: (overrides: ShortcutOverrides) => void;
  setShortcutBinding: (commandId: string, bindings: readonly Binding[] | null) => void;
  resetShortcutBinding: (commandId: string) => void;
  resetAllShortcuts: () => void;
  setShortcutPreset: (preset: ShortcutPresetId) => void;
  setEventRemindersEnabled: Setter<"eventRemindersEnabled">;
  setEventReminderDefaultMinutes: (minutes: number) => void;
  setCalendarTrayEnabled: Setter<"calendarTrayEnabled">;
  setCalendarHidden: (accountId: string, calendarId: string, hidden: boolean) => void;
  setCalendarColorOverride: (accountId: string, calendarId: string, color: string | null) => void;
  setThreadingEnabled: Setter<"threadingEnabled">;
  setOfflineModeEnabled: (on: boolean) => void;
  setOfflineRetentionPreset: (preset: OfflineRetentionPreset) => void;
  setOfflineRetentionForAccount: (accountId: string, preset: OfflineRetentionPreset | undefined) => void;
  setBackgroundDownload: (on: boolean) => void;
  setMaxStorageMb: Setter<"maxStorageMb">;
  setWifiOnlySync: Setter<"wifiOnlySync">;
  setSwipeConfig: (slot: SwipeSlot, action: SwipeAction) => void;
  setSwipeLeftAction: (action: SwipeAction) => void;
  setSwipeRightAction: (action: SwipeAction) => void;
  setShowMobileReaderNavArrows: Setter<"showMobileReaderNavArrows">;
  setMobileListDensity: Setter<"mobileListDensity">;
  setMobileSenderIconsHidden: Setter<"mobileSenderIconsHidden">;
  setMobileListStrongEdges: Setter<"mobileListStrongEdges">;
  setMobileBoldAccountColors: Setter<"mobileBoldAccountColors">;
  setInstantSyncAndroid: Setter<"instantSyncAndroid">;
  setAppLockEnabled: Setter<"appLockEnabled">;
  setDesktopLayoutOnLargeScreens: Setter<"desktopLayoutOnLargeScreens">;
}

export type SettingsSlice = SettingsFields & SettingsActions;

function clampRounded(value: number, min: number, max: number): number {
  return Math.min(max, Math.max(min, Math.round(value)));
}

/** The key of one calendar in the per-calendar maps. */
export function calendarKey(accountId: string, calendarId: string): string {
  return `${accountId}|${calendarId}`;
}

function withoutKey<V>(map: Readonly<Record<string, V>>, key: string): Record<string, V> {
  return Object.fromEntries(Object.entries(map).filter(([entryKey]) => entryKey !== key));
}

export const createSettingsSlice: InboxSliceCreator<SettingsSlice> = (set, get) => {
  const plain =
    <K extends keyof SettingsFields>(key: K): Setter<K> =>
    (value) =>
      set({ [key]: value } as Pick<SettingsFields, K>);

  /** Applies an offline change and re-fills the windows it widened. */
  function changeRetention(patch: Partial<SettingsFields>, onlyAccountId?: string): void {
    const before = offlineRetentionOf(get());
    set(patch);
    refillWidenedWindows(before, offlineRetentionOf(get()), onlyAccountId);
  }

  function hideFeatureView(viewId: string): void {
    if (get().focusedMailboxId === viewId) get().setFocusedMailboxId(UNIFIED_INBOX_VIEW_ID, null);
  }

  return {
    ...DEFAULT_SETTINGS,
    setThemeMode: plain("themeMode"),
    setThemeVariant: plain("themeVariant"),
    setOpenTrackingEnabled: plain("openTrackingEnabled"),
    setOpenTrackingNotifyUnconfirmed: plain("openTrackingNotifyUnconfirmed"),
    setRemoteContentMode: (mode) =>
      set({ remoteContentMode: mode, autoLoadRemoteImages: mode === "allow-all" }),
    setAutoLoadRemoteImages: (on) =>
      set({ autoLoadRemoteImages: on, remoteContentMode: on ? "allow-all" : "block" }),
    setAutoDownloadAttachments: plain("autoDownloadAttachments"),
    setConfirmExternalLinks: plain("confirmExternalLinks"),
    setSenderAvatars: plain("senderAvatars"),
    setDarkEmailBackgrounds: plain("darkEmailBackgrounds"),
    setAutoArchiveAfterReply: plain("autoArchiveAfterReply"),
    setAutoArchiveAfterForward: plain("autoArchiveAfterForward"),
    setSnoozeTimes: plain("snoozeTimes"),
    setShowUnifiedAccountAddress: plain("showUnifiedAccountAddress"),
    setUnifiedInboxName: (name) => {
      const trimmed = name?.trim().slice(0, UNIFIED_INBOX_NAME_MAX);
      set({ unifiedInboxName: trimmed ? trimmed : undefined });
    },
    setSidebarCollapsed: plain("sidebarCollapsed"),
    setShowCalendar: (show) => {
      set({ showCalendar: show });
      if (!show) hideFeatureView(CALENDAR_VIEW_ID);
    },
    setShowContacts: (show) => {
      set({ showContacts: show });
      if (!show) hideFeatureView(CONTACTS_VIEW_ID);
    },
    setDefaultToUnifiedInbox: plain("defaultToUnifiedInbox"),
    setMessageFont: plain("messageFont"),
    setTimeFormat: plain("timeFormat"),
    setWeekStart: plain("weekStart"),
    setDefaultAccountId: plain("defaultAccountId"),
    setDefaultCalendarAccountForEmailAccount: (emailAccountId, calendarAccountId) => {
      const map = get().defaultCalendarAccountByEmailAccount;
      set({
        defaultCalendarAccountByEmailAccount:
          calendarAccountId === null
            ? withoutKey(map, emailAccountId)
            : { ...map, [emailAccountId]: calendarAccountId },
      });
    },
    setRememberLastActiveAccount: plain("rememberLastActiveAccount"),
    setLastActiveAccountId: plain("lastActiveAccountId"),
    setAutoMarkReadSeconds: (seconds) =>
      set({ autoMarkReadSeconds: clampRounded(seconds, 0, AUTO_MARK_READ_MAX_SECONDS) }),
    setMailSeenInboxReceivedAtByAccount: (map) => set({ mailSeenInboxReceivedAtByAccount: { ...map } }),
    setLaunchAtLoginEnabled: plain("launchAtLoginEnabled"),
    setCloseToTrayHintShown: plain("closeToTrayHintShown"),
    setShortcutOverrides: plain("shortcutOverrides"),
    setShortcutBinding: (commandId, bindings) =>
      set({ shortcutOverrides: { ...get().shortcutOverrides, [commandId]: bindings } }),
    resetShortcutBinding: (commandId) =>
      set({ shortcutOverrides: withoutKey(get().shortcutOverrides, commandId) }),
    resetAllShortcuts: () => set({ shortcutOverrides: {} }),
    setShortcutPreset: plain("shortcutPreset"),
    setEventRemindersEnabled: plain("eventRemindersEnabled"),
    setEventReminderDefaultMinutes: (minutes) =>
      set({
        eventReminderDefaultMinutes: Number.isFinite(minutes)
          ? clampRounded(minutes, 0, REMINDER_MAX_MINUTES)
          : DEFAULT_REMINDER_MINUTES,
      }),
    setCalendarTrayEnabled: plain("calendarTrayEnabled"),
    setCalendarHidden: (accountId, calendarId, hidden) => {
      const key = calendarKey(accountId, calendarId);
      const map = get().hiddenCalendarIds;
      set({ hiddenCalendarIds: hidden ? { ...map, [key]: true } : withoutKey(map, key) });
    },
    setCalendarColorOverride: (accountId, calendarId, color) => {
      const key = calendarKey(accountId, calendarId);
      const map = get().calendarColorOverrides;
      set({ calendarColorOverrides: color ? { ...map, [key]: color } : withoutKey(map, key) });
    },
    setThreadingEnabled: plain("threadingEnabled"),
    setOfflineModeEnabled: (on) => {
      const preset = get().offlineRetentionPreset;
      if (on)
        changeRetention({
          offlineModeEnabled: true,
          offlineRetentionPreset: preset === "off" ? "3m" : preset,
        });
      else set({ offlineModeEnabled: false, offlineRetentionPreset: "off" });
    },
    setOfflineRetentionPreset: (preset) =>
      changeRetention({ offlineRetentionPreset: preset, offlineModeEnabled: preset !== "off" }),
    setOfflineRetentionForAccount: (accountId, preset) => {
      const map = get().offlineRetentionByAccountId;
      changeRetention(
        {
          offlineRetentionByAccountId:
            preset === undefined ? withoutKey(map, accountId) : { ...map, [accountId]: preset },
        },
        accountId,
      );
    },
    setBackgroundDownload: (on) => {
      if (on && !get().backgroundDownload) changeRetention({ backgroundDownload: true });
      else set({ backgroundDownload: on });
    },
    setMaxStorageMb: plain("maxStorageMb"),
    setWifiOnlySync: plain("wifiOnlySync"),
    setSwipeConfig: (slot, action) => {
      const patch: Partial<SettingsFields> = { swipeConfig: { ...get().swipeConfig, [slot]: action } };
      if (slot === "leftShort") patch.swipeLeftAction = action;
      if (slot === "rightShort") patch.swipeRightAction = action;
      set(patch);
    },
    setSwipeLeftAction: (action) =>
      set({ swipeLeftAction: action, swipeConfig: { ...get().swipeConfig, leftShort: action } }),
    setSwipeRightAction: (action) =>
      set({ swipeRightAction: action, swipeConfig: { ...get().swipeConfig, rightShort: action } }),
    setShowMobileReaderNavArrows: plain("showMobileReaderNavArrows"),
    setMobileListDensity: plain("mobileListDensity"),
    setMobileSenderIconsHidden: plain("mobileSenderIconsHidden"),
    setMobileListStrongEdges: plain("mobileListStrongEdges"),
    setMobileBoldAccountColors: plain("mobileBoldAccountColors"),
    setInstantSyncAndroid: plain("instantSyncAndroid"),
    setAppLockEnabled: plain("appLockEnabled"),
    setDesktopLayoutOnLargeScreens: plain("desktopLayoutOnLargeScreens"),
  };
};
