import { hydrationPatch } from "../settings/hydrateSettings";
import { loadSettings, type SettingsObject } from "../settings/settingsAccess";
import { type InboxState, useInboxStore } from "../stores/inboxStore";
import type { BootstrapSelectionSettings } from "./bootstrapTypes";
import { hydrateLocalAccountSuppressionMarkers } from "./suppressionMarkers";

/** What the first screen needs before it paints; the rest hydrates with the settings persistence. */
const PREHYDRATED_KEYS = [
  "defaultAccountId",
  "defaultToUnifiedInbox",
  "rememberLastActiveAccount",
  "lastActiveAccountId",
  "focusedMailboxId",
  "focusedAccountIdOfMailbox",
  "accountOrder",
  "firstSyncCompleted",
  "appLockEnabled",
  "hiddenCalendarIds",
  "instantSyncAndroid",
] as const satisfies readonly (keyof InboxState)[];

export async function loadBootstrapSelectionSettings(): Promise<SettingsObject & BootstrapSelectionSettings> {
  return loadSettings().catch((): SettingsObject => ({}));
}

export async function prehydrateBootstrapSettings(
  options: { restoreFocusedMailbox?: boolean } = {},
): Promise<void> {
  try {
    const stored = await loadSettings();
    hydrateLocalAccountSuppressionMarkers(stored);
    const restoreFocusedMailbox = options.restoreFocusedMailbox !== false;
    const full = hydrationPatch(stored, useInboxStore.getState(), { restoreFocusedMailbox });
    const patch: Partial<InboxState> = {};
    for (const key of PREHYDRATED_KEYS) if (key in full) Object.assign(patch, { [key]: full[key] });
    useInboxStore.setState(patch);
  } catch (error) {
    console.warn("[bootstrap] settings pre-hydrate failed:", error);
  }
}
