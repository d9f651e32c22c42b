import { notRegisteredMessage } from "@corvanta/core/platform/serviceRegistry";
import {
  getSettingsService,
  hasSettingsService,
  type SettingsObject,
  type SettingsService,
} from "@corvanta/core/platform/settingsService";

export type { SettingsObject };

/** Keys other stores own: written by their owners, carried through every store-driven save. */
export const EXTERNAL_FIELD_KEYS = [
  "signInUpsellDismissedAt",
  "firstAccountPromptDismissedAt",
  "contactWriteBannerDismissed",
  "senderAvatarsScopeBannerDismissed",
  "lastAppliedAccountOrderVersion",
  // Read by the sender avatars at start-up; no store holds it.
  "faviconServiceBase",
] as const;

function service(): SettingsService {
  if (!hasSettingsService())
    throw new Error(notRegisteredMessage("settings service", "registerSettingsService"));
  return getSettingsService();
}

export function loadSettings(): Promise<SettingsObject> {
  return service().loadSettings();
}

export function saveSettings(settings: SettingsObject): Promise<void> {
  return service().saveSettings(settings);
}

/** Read-modify-write of the stored object; atomic where the storage offers it. */
export async function transactSettings(mutator: (current: SettingsObject) => SettingsObject): Promise<void> {
  const settings = service();
  if (settings.transact) return settings.transact(mutator);
  const current = await settings.loadSettings().catch((): SettingsObject => ({}));
  await settings.saveSettings(mutator(current));
}

/** `next` plus each carried key it lacks that `current` holds with a value. */
export function mergeSettingsWithPreservedExternalFields(
  next: SettingsObject,
  current: SettingsObject,
): SettingsObject {
  const merged = { ...next };
  for (const key of EXTERNAL_FIELD_KEYS) {
    if (!Object.hasOwn(next, key) && current[key] !== undefined) merged[key] = current[key];
  }
  return merged;
}

/** Writes `next`, reading the stored object at the moment of the write for the carried keys. */
export function saveSettingsPreservingExternalFields(next: SettingsObject): Promise<void> {
  return transactSettings((current) => mergeSettingsWithPreservedExternalFields(next, current));
}
