import type { OfflineRetentionPreset } from "@corvanta/core/utils/offlineRetention";
import type { SnoozeTimes } from "@corvanta/core/utils/snoozeTimes";
import type { ThemeMode, ThemeVariant } from "@corvanta/ui/theme";

import type { ShortcutOverrides, ShortcutPresetId } from "../../shortcuts/bindingTypes";

export type { ThemeMode, ThemeVariant };

export type RemoteContentMode = "block" | "allow-contacts" | "allow-all";
export type MessageFont = "system" | "serif" | "mono";
export type TimeFormat = "auto" | "12h" | "24h";
export type WeekStart = "auto" | "sunday" | "monday" | "saturday";
export type MobileListDensity = "comfortable" | "compact";
export type ReadingPanePosition = "right" | "bottom" | "none";
export type AfterTriageBehavior = "next" | "backToList";

/** "none" first, so a picker lists it first as not set. */
export const ALL_SWIPE_ACTIONS = [
  "none",
  "archive",
  "trash",
  "snooze",
  "star",
  "read",
  "unread",
  "pin",
  "junk",
  "move",
  "reply",
] as const;
export type SwipeAction = (typeof ALL_SWIPE_ACTIONS)[number];

export type SwipeSlot = "rightShort" | "rightLong" | "leftShort" | "leftLong";
export type SwipeConfig = Readonly<Record<SwipeSlot, SwipeAction>>;
export const SWIPE_SLOTS: readonly SwipeSlot[] = ["rightShort", "rightLong", "leftShort", "leftLong"];

export function isSwipeAction(value: unknown): value is SwipeAction {
  return typeof value === "string" && (ALL_SWIPE_ACTIONS as readonly string[]).includes(value);
}

export type { OfflineRetentionPreset, SnoozeTimes };

/** The user's preferences as the store holds them. */
export interface SettingsFields {
  themeMode: ThemeMode;
  themeVariant: ThemeVariant;
  openTrackingEnabled: boolean;
  openTrackingNotifyUnconfirmed: boolean;
  remoteContentMode: RemoteContentMode;
  autoLoadRemoteImages: boolean;
  autoDownloadAttachments: boolean;
  confirmExternalLinks: boolean;
  senderAvatars: boolean;
  darkEmailBackgrounds: boolean;
  autoArchiveAfterReply: boolean;
  autoArchiveAfterForward: boolean;
  snoozeTimes: SnoozeTimes;
  showUnifiedAccountAddress: boolean;
  unifiedInboxName?: string;
  sidebarCollapsed: boolean;
  showCalendar: boolean;
  showContacts: boolean;
  defaultToUnifiedInbox: boolean;
  messageFont: MessageFont;
  timeFormat: TimeFormat;
  weekStart: WeekStart;
  defaultAccountId: string | null;
  defaultCalendarAccountByEmailAccount: Readonly<Record<string, string>>;
  rememberLastActiveAccount: boolean;
  lastActiveAccountId: string | null;
  autoMarkReadSeconds: number;
  mailSeenInboxReceivedAtByAccount: Readonly<Record<string, number>>;
  launchAtLoginEnabled: boolean;
  closeToTrayHintShown: boolean;
  shortcutOverrides: ShortcutOverrides;
  shortcutPreset: ShortcutPresetId;
  eventRemindersEnabled: boolean;
  eventReminderDefaultMinutes: number;
  calendarTrayEnabled: boolean;
  hiddenCalendarIds: Readonly<Record<string, true>>;
  calendarColorOverrides: Readonly<Record<string, string>>;
  threadingEnabled: boolean;
  offlineModeEnabled: boolean;
  offlineRetentionPreset: OfflineRetentionPreset;
  offlineRetentionByAccountId: Readonly<Record<string, OfflineRetentionPreset>>;
  backgroundDownload: boolean;
  maxStorageMb: number | null;
  wifiOnlySync: boolean;
  swipeConfig: SwipeConfig;
  swipeLeftAction: SwipeAction;
  swipeRightAction: SwipeAction;
  showMobileReaderNavArrows: boolean;
  mobileListDensity: MobileListDensity;
  mobileSenderIconsHidden: boolean;
  mobileListStrongEdges: boolean;
  mobileBoldAccountColors: boolean;
  instantSyncAndroid: boolean;
  appLockEnabled: boolean;
  desktopLayoutOnLargeScreens: boolean;
}
