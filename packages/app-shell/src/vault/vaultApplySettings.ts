import { createLogger } from "@corvanta/core/observability/logger";
import { quietSlot } from "@corvanta/core/platform/serviceRegistry";
import type { VaultSettingsEnvelope } from "@corvanta/core/platform/vault/vaultRecords";
import { asSnoozeTimes } from "@corvanta/core/utils/snoozeTimes";

import { parseHiddenCalendarIds } from "../settings/hydrateSettings";
import { loadSettings, transactSettings } from "../settings/settingsAccess";
import { applyWithoutVaultEcho } from "../settings/settingsPersistence";
import { snapshotOfState } from "../settings/snapshot";
import { isSwipeAction, SWIPE_SLOTS } from "../stores/inbox/settingsTypes";
import { UNIFIED_INBOX_VIEW_ID } from "../stores/inbox/settingsSlice";
import { useInboxStore, type InboxState } from "../stores/inboxStore";

export interface VaultSettingsApplyContext {
  /** No complete apply has happened yet in this run. */
  firstCompleteApply: boolean;
  /** This device has a settings change the vault has not taken yet. */
  pushPending: boolean;
}

/** Notification rules travel in the settings; their owner imports them when it is present. */
export type NotificationRulesImporter = (rules: unknown) => Promise<void> | void;
const importerSlot = quietSlot<NotificationRulesImporter | null>("registerNotificationRulesImporter", null);
export const registerNotificationRulesImporter = importerSlot.register;

const log = createLogger("corvanta.vault.apply");

const BOOLEAN_KEYS = [
  "openTrackingEnabled",
  "openTrackingNotifyUnconfirmed",
  "autoLoadRemoteImages",
  "autoDownloadAttachments",
  "senderAvatars",
  "darkEmailBackgrounds",
  "autoArchiveAfterReply",
  "autoArchiveAfterForward",
  "defaultToUnifiedInbox",
] as const;

const CHOICES = {
  remoteContentMode: ["block", "allow-contacts", "allow-all"],
  readingPanePosition: ["right", "bottom", "none"],
  messageFont: ["system", "serif", "mono"],
  timeFormat: ["auto", "12h", "24h"],
  weekStart: ["auto", "sunday", "monday", "saturday"],
} as const;

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** The cloud order over the ids this device has, then every local id the cloud does not list. */
export function adoptedAccountOrder(cloud: readonly unknown[], localIds: readonly string[]): string[] {
  const known = new Set([...localIds, UNIFIED_INBOX_VIEW_ID]);
  const order: string[] = [];
  for (const id of cloud) if (typeof id === "string" && known.has(id) && !order.includes(id)) order.push(id);
  for (const id of localIds) if (!order.includes(id)) order.push(id);
  return order;
}

function mergedSeenTimes(local: Readonly<Record<string, number>>, cloud: unknown): Record<string, number> {
  const merged = { ...local };
  if (!isRecord(cloud)) return merged;
  for (const [accountId, at] of Object.entries(cloud)) {
    if (typeof at === "number" && Number.isFinite(at) && at > (merged[accountId] ?? -Infinity))
      merged[accountId] = at;
  }
  return merged;
}

function calendarDefaults(
  state: InboxState,
  cloud: unknown,
  pushPending: boolean,
): Record<string, string> | null {
  if (!isRecord(cloud)) return null;
  const local = state.defaultCalendarAccountByEmailAccount;
  const next: Record<string, string> = pushPending ? { ...local } : {};
  for (const [emailAccountId, calendarAccountId] of Object.entries(cloud)) {
    if (typeof calendarAccountId !== "string" || calendarAccountId === "") continue;
    if (pushPending && local[emailAccountId] !== calendarAccountId) continue;
    next[emailAccountId] = calendarAccountId;
  }
  return next;
}

function colourOverrides(cloud: unknown): Record<string, string> | null {
  if (!isRecord(cloud)) return null;
  return Object.fromEntries(
    Object.entries(cloud).filter((entry): entry is [string, string] => typeof entry[1] === "string"),
  );
}

/** The store patch the cloud settings ask for; `orderAdopted` tells the caller to note the version. */
export function vaultSettingsPatch(
  envelope: VaultSettingsEnvelope,
  state: InboxState,
  lastAppliedOrderVersion: number,
  context: VaultSettingsApplyContext,
): { patch: Partial<InboxState>; orderAdopted: boolean } {
  const cloud = envelope.settings;
  const patch: Record<string, unknown> = {};
  let orderAdopted = false;
  if (Array.isArray(cloud.accountOrder)) {
    const adopt =
      (context.firstCompleteApply && state.accountOrder.length === 0) ||
      envelope.version > lastAppliedOrderVersion;
    if (adopt) {
      patch.accountOrder = adoptedAccountOrder(
        cloud.accountOrder,
        state.accounts.map((entry) => entry.account.id),
      );
      orderAdopted = true;
    }
  }
  if (isRecord(cloud.swipeConfig)) {
    const swipe: Record<string, unknown> = { ...state.swipeConfig };
    for (const slot of SWIPE_SLOTS)
      if (isSwipeAction(cloud.swipeConfig[slot])) swipe[slot] = cloud.swipeConfig[slot];
    patch.swipeConfig = swipe;
  }
  for (const key of BOOLEAN_KEYS) if (typeof cloud[key] === "boolean") patch[key] = cloud[key];
  for (const [key, values] of Object.entries(CHOICES)) {
    if ((values as readonly unknown[]).includes(cloud[key])) patch[key] = cloud[key];
  }
  if (typeof cloud.unifiedInboxName === "string") patch.unifiedInboxName = cloud.unifiedInboxName;
  if (typeof cloud.autoMarkReadSeconds === "number" && Number.isFinite(cloud.autoMarkReadSeconds))
    patch.autoMarkReadSeconds = cloud.autoMarkReadSeconds;
  const snooze = asSnoozeTimes(cloud.snoozeTimes);
  if (snooze) patch.snoozeTimes = snooze;
  if (cloud.mailSeenInboxReceivedAtByAccount !== undefined)
    patch.mailSeenInboxReceivedAtByAccount = mergedSeenTimes(
      state.mailSeenInboxReceivedAtByAccount,
      cloud.mailSeenInboxReceivedAtByAccount,
    );
  const defaultId = cloud.defaultAccountId;
  if (defaultId === null || typeof defaultId === "string") {
    if (!context.pushPending || defaultId === state.defaultAccountId) patch.defaultAccountId = defaultId;
  }
  const calendars = calendarDefaults(state, cloud.defaultCalendarAccountByEmailAccount, context.pushPending);
  if (calendars) patch.defaultCalendarAccountByEmailAccount = calendars;
  if (!context.pushPending) {
    const hidden = parseHiddenCalendarIds(cloud.hiddenCalendarIds);
    if (hidden) patch.hiddenCalendarIds = hidden;
    const colours = colourOverrides(cloud.calendarColorOverrides);
    if (colours) patch.calendarColorOverrides = colours;
  }
  return { patch: patch as Partial<InboxState>, orderAdopted };
}

async function storedOrderVersion(): Promise<number> {
  const stored = await loadSettings().catch(() => ({}) as Record<string, unknown>);
  const version = stored.lastAppliedAccountOrderVersion;
  return typeof version === "number" && Number.isFinite(version) ? version : 0;
}

/**
 * The vault's settings into the store field by field (the theme stays this device's), without sending
 * them back to the vault, then into the stored settings object.
 */
export async function applyVaultSettings(
  envelope: VaultSettingsEnvelope,
  context: VaultSettingsApplyContext,
): Promise<void> {
  const lastVersion = await storedOrderVersion();
  const state = useInboxStore.getState();
  const { patch, orderAdopted } = vaultSettingsPatch(envelope, state, lastVersion, context);
  // The setters keep their own rules (a content mode also sets the image switch).
  applyWithoutVaultEcho(() => {
    const store = useInboxStore.getState();
    const { remoteContentMode, unifiedInboxName, autoMarkReadSeconds, ...rest } = patch;
    useInboxStore.setState(rest);
    if (remoteContentMode !== undefined) store.setRemoteContentMode(remoteContentMode);
    if (unifiedInboxName !== undefined) store.setUnifiedInboxName(unifiedInboxName);
    if (autoMarkReadSeconds !== undefined) store.setAutoMarkReadSeconds(autoMarkReadSeconds);
  });
  if (envelope.settings.notifications !== undefined) {
    const importer = importerSlot.get();
    if (importer) {
      await Promise.resolve()
        .then(() => importer(envelope.settings.notifications))
        .catch((error: unknown) =>
          log.warn(`[vaultApply] importing notification rules failed: ${String(error)}`),
        );
    }
  }
  await transactSettings((current) => ({
    ...current,
    ...snapshotOfState(useInboxStore.getState()),
    ...(orderAdopted ? { lastAppliedAccountOrderVersion: envelope.version } : {}),
  })).catch((error: unknown) => log.warn(`[vaultApply] saving the settings failed: ${String(error)}`));
}
