import { isOfflineRetentionPreset, type OfflineRetentionPreset } from "@corvanta/core/utils/offlineRetention";
import { asSnoozeTimes } from "@corvanta/core/utils/snoozeTimes";
import { THEME_MODES, THEME_VARIANTS, type ThemeMode, type ThemeVariant } from "@corvanta/ui/theme";

import { isShortcutPresetId, type ShortcutOverrides } from "../shortcuts/bindingTypes";
import { isViewId, type DevicePlatform } from "../stores/inbox/accountPrefsSlice";
import { isSwipeAction, SWIPE_SLOTS, type SwipeConfig } from "../stores/inbox/settingsTypes";
import { MIN_READING_PANE_HEIGHT, MIN_SIDEBAR_WIDTH } from "../stores/inbox/uiSlice";
import type { InboxState } from "../stores/inboxStore";
import type { PersistedSettings } from "./snapshot";

type Patch = Partial<InboxState>;

const DEVICE_PLATFORMS: readonly DevicePlatform[] = ["macos", "ios", "android", "linux", "web", "windows"];
const CALENDAR_KEY_MAX = 512;
const HEX_COLOR = /^#(?:[0-9a-f]{3}|[0-9a-f]{6}|[0-9a-f]{8})$/i;

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function oneOf<T extends string>(values: readonly T[], value: unknown): value is T {
  return typeof value === "string" && (values as readonly string[]).includes(value);
}

const isTextOrNull = (value: unknown): value is string | null => value === null || typeof value === "string";

function entriesWhere<V>(value: unknown, keep: (key: string, entry: unknown) => boolean): Record<string, V> {
  if (!isRecord(value)) return {};
  return Object.fromEntries(Object.entries(value).filter(([key, entry]) => keep(key, entry))) as Record<
    string,
    V
  >;
}

function nonEmptyTexts(value: unknown): string[] | null {
  if (!Array.isArray(value)) return null;
  return value.filter((id): id is string => typeof id === "string" && id.length > 0);
}

/**
 * The stored variant for the stored mode. Older files kept the green light
 * palette as "default" with mode "light"; no variant with "light" means it too.
 */
export function normalizeThemeVariantForMode(variant: unknown, mode: unknown): ThemeVariant | undefined {
  if (variant === undefined && mode === "light") return "verdant";
  if (!oneOf(THEME_VARIANTS, variant)) return undefined;
  if (variant === "default" && mode === "light") return "verdant";
  return variant;
}

/** The hidden calendars of a stored value: entries that are exactly true; null for a non-object. */
export function parseHiddenCalendarIds(value: unknown): Record<string, true> | null {
  if (!isRecord(value)) return null;
  return entriesWhere<true>(value, (_key, entry) => entry === true);
}

export interface HydrateOptions {
  restoreFocusedMailbox: boolean;
}

/**
 * The store patch a stored settings object asks for, applied in a fixed
 * order (a later rule may read what an earlier one set). A key of the wrong
 * type or value is skipped on its own.
 */
export function hydrationPatch(stored: PersistedSettings, state: InboxState, options: HydrateOptions): Patch {
  const patch: Patch = {};
  const s = stored;
  const bool = (key: keyof InboxState & keyof PersistedSettings) => {
    if (typeof s[key] === "boolean") (patch as Record<string, unknown>)[key] = s[key];
  };
  const pick = <T extends string>(key: keyof InboxState, values: readonly T[]) => {
    if (oneOf(values, s[key])) (patch as Record<string, unknown>)[key] = s[key];
  };
  const textOrNull = (key: keyof InboxState) => {
    if (isTextOrNull(s[key])) (patch as Record<string, unknown>)[key] = s[key];
  };

  if (oneOf<ThemeMode>(THEME_MODES, s.themeMode)) patch.themeMode = s.themeMode;
  const variant = normalizeThemeVariantForMode(s.themeVariant, s.themeMode);
  if (variant) patch.themeVariant = variant;
  bool("openTrackingEnabled");
  bool("openTrackingNotifyUnconfirmed");
  if (Array.isArray(s.accountOrder)) patch.accountOrder = s.accountOrder as string[];
  bool("autoLoadRemoteImages");
  bool("autoDownloadAttachments");
  if (oneOf(["block", "allow-contacts", "allow-all"] as const, s.remoteContentMode)) {
    patch.remoteContentMode = s.remoteContentMode;
  } else if (typeof s.autoLoadRemoteImages === "boolean") {
    patch.remoteContentMode = s.autoLoadRemoteImages ? "allow-all" : "block";
  }
  bool("confirmExternalLinks");
  bool("senderAvatars");
  bool("darkEmailBackgrounds");
  bool("autoArchiveAfterReply");
  bool("autoArchiveAfterForward");
  bool("showUnifiedAccountAddress");
  bool("sidebarCollapsed");
  bool("showMobileReaderNavArrows");
  bool("defaultToUnifiedInbox");
  if (typeof s.unifiedInboxName === "string") {
    const name = s.unifiedInboxName.trim().slice(0, 60);
    patch.unifiedInboxName = name ? name : undefined;
  }
  pick("messageFont", ["system", "serif", "mono"]);
  pick("timeFormat", ["auto", "12h", "24h"]);
  pick("weekStart", ["auto", "sunday", "monday", "saturday"]);
  const snooze = asSnoozeTimes(s.snoozeTimes);
  if (snooze) patch.snoozeTimes = snooze;
  pick("mobileListDensity", ["comfortable", "compact"]);
  bool("mobileSenderIconsHidden");
  bool("mobileListStrongEdges");
  bool("mobileBoldAccountColors");
  textOrNull("defaultAccountId");
  if (isRecord(s.defaultCalendarAccountByEmailAccount)) {
    patch.defaultCalendarAccountByEmailAccount = entriesWhere<string>(
      s.defaultCalendarAccountByEmailAccount,
      (_key, entry) => typeof entry === "string" && entry.length > 0,
    );
  }
  bool("rememberLastActiveAccount");
  textOrNull("lastActiveAccountId");
  if (typeof s.deviceLabel === "string" && oneOf(DEVICE_PLATFORMS, s.devicePlatform)) {
    patch.deviceLabel = s.deviceLabel;
    patch.devicePlatform = s.devicePlatform;
  }
  bool("firstSyncCompleted");
  const declined = nonEmptyTexts(s.declinedRemoteAccountIds);
  if (declined) patch.declinedRemoteAccountIds = declined;
  for (const key of [
    "deviceOnlyDeletedAccountIds",
    "unifiedExcludedAccountIds",
    "pendingLocalAccountDeletes",
  ] as const) {
    const ids = nonEmptyTexts(s[key]);
    if (ids) patch[key] = new Set(ids);
  }
  if (typeof s.autoMarkReadSeconds === "number" && Number.isFinite(s.autoMarkReadSeconds)) {
    patch.autoMarkReadSeconds = Math.min(60, Math.max(0, Math.round(s.autoMarkReadSeconds)));
  }
  if (isRecord(s.mailSeenInboxReceivedAtByAccount)) {
    patch.mailSeenInboxReceivedAtByAccount = { ...s.mailSeenInboxReceivedAtByAccount } as Record<
      string,
      number
    >;
  }
  bool("launchAtLoginEnabled");
  bool("eventRemindersEnabled");
  bool("calendarTrayEnabled");
  bool("closeToTrayHintShown");
  bool("threadingEnabled");
  bool("showCalendar");
  bool("showContacts");
  bool("offlineModeEnabled");
  if (isOfflineRetentionPreset(s.offlineRetentionPreset))
    patch.offlineRetentionPreset = s.offlineRetentionPreset;
  if (isRecord(s.offlineRetentionByAccountId)) {
    patch.offlineRetentionByAccountId = entriesWhere<OfflineRetentionPreset>(
      s.offlineRetentionByAccountId,
      (_k, entry) => isOfflineRetentionPreset(entry),
    );
  }
  bool("backgroundDownload");
  if ((typeof s.maxStorageMb === "number" && Number.isFinite(s.maxStorageMb)) || s.maxStorageMb === null) {
    patch.maxStorageMb = s.maxStorageMb;
  }
  bool("wifiOnlySync");
  // The older one-slot fields first, so a stored four-slot config wins.
  const swipe: Record<string, unknown> = { ...state.swipeConfig };
  if (isSwipeAction(s.swipeLeftAction)) {
    patch.swipeLeftAction = s.swipeLeftAction;
    swipe.leftShort = s.swipeLeftAction;
  }
  if (isSwipeAction(s.swipeRightAction)) {
    patch.swipeRightAction = s.swipeRightAction;
    swipe.rightShort = s.swipeRightAction;
  }
  if (isRecord(s.swipeConfig)) {
    const config = s.swipeConfig;
    for (const slot of SWIPE_SLOTS) if (isSwipeAction(config[slot])) swipe[slot] = config[slot];
  }
  patch.swipeConfig = swipe as unknown as SwipeConfig;
  bool("appLockEnabled");
  const hidden = parseHiddenCalendarIds(s.hiddenCalendarIds);
  if (hidden) patch.hiddenCalendarIds = hidden;
  if (isRecord(s.calendarColorOverrides)) {
    patch.calendarColorOverrides = entriesWhere<string>(
      s.calendarColorOverrides,
      (key, entry) =>
        key.length >= 1 &&
        key.length <= CALENDAR_KEY_MAX &&
        typeof entry === "string" &&
        HEX_COLOR.test(entry),
    );
  }
  if (typeof s.eventReminderDefaultMinutes === "number") {
    const minutes = s.eventReminderDefaultMinutes;
    patch.eventReminderDefaultMinutes = Number.isFinite(minutes)
      ? Math.min(1440, Math.max(0, Math.round(minutes)))
      : 10;
  }
  if (isRecord(s.shortcuts)) {
    if (isRecord(s.shortcuts.overrides)) patch.shortcutOverrides = s.shortcuts.overrides as ShortcutOverrides;
    if (isShortcutPresetId(s.shortcuts.preset)) patch.shortcutPreset = s.shortcuts.preset;
  }
  if (isRecord(s.notifications) && s.notifications.instantSyncAndroid === true)
    patch.instantSyncAndroid = true;
  if (isRecord(s.expandedFolderIds)) patch.expandedFolderIds = s.expandedFolderIds as Record<string, true>;
  if (typeof s.allInboxesExpanded === "boolean" && s.allInboxesExpanded !== state.allInboxesExpanded) {
    patch.allInboxesExpanded = s.allInboxesExpanded;
  }
  if (options.restoreFocusedMailbox && typeof s.focusedMailboxId === "string") {
    const owner = typeof s.focusedAccountIdOfMailbox === "string" ? s.focusedAccountIdOfMailbox : null;
    patch.focusedMailboxId = s.focusedMailboxId;
    patch.focusedAccountIdOfMailbox = isViewId(s.focusedMailboxId) ? null : owner;
  }
  if (typeof s.sidebarWidth === "number" && Number.isFinite(s.sidebarWidth)) {
    patch.sidebarWidth = Math.max(MIN_SIDEBAR_WIDTH, Math.round(s.sidebarWidth));
  }
  if (typeof s.messageListWidth === "number" && Number.isFinite(s.messageListWidth)) {
    patch.messageListWidth = Math.round(s.messageListWidth);
  }
  pick("readingPanePosition", ["right", "bottom", "none"]);
  if (typeof s.readingPaneHeight === "number" && s.readingPaneHeight >= MIN_READING_PANE_HEIGHT) {
    patch.readingPaneHeight = Math.round(s.readingPaneHeight);
  }
  bool("desktopLayoutOnLargeScreens");
  pick("afterTriage", ["next", "backToList"]);
  textOrNull("lastMoveTargetMailboxId");
  if (Array.isArray(s.recentMoveTargets))
    patch.recentMoveTargets = s.recentMoveTargets as InboxState["recentMoveTargets"];
  return patch;
}
