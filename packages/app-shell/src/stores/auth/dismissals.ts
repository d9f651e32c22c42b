import { createLogger } from "@corvanta/core/observability/logger";

import { loadSettings, transactSettings, type SettingsObject } from "../../settings/settingsAccess";
import type { AuthDismissals } from "./authTypes";

const log = createLogger("corvanta.auth");

type FlagMapKey = "contactWriteBannerDismissed" | "senderAvatarsScopeBannerDismissed";

const isoOrNull = (value: unknown): string | null =>
  typeof value === "string" && value !== "" ? value : null;

function flagMap(value: unknown): Record<string, true> {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return {};
  return Object.fromEntries(
    Object.entries(value)
      .filter(([, flag]) => flag === true)
      .map(([id]) => [id, true as const]),
  );
}

export function dismissalsFrom(settings: SettingsObject): AuthDismissals {
  return {
    signInUpsellDismissedAt: isoOrNull(settings.signInUpsellDismissedAt),
    firstAccountPromptDismissedAt: isoOrNull(settings.firstAccountPromptDismissedAt),
    contactWriteBannerDismissed: flagMap(settings.contactWriteBannerDismissed),
    senderAvatarsScopeBannerDismissed: flagMap(settings.senderAvatarsScopeBannerDismissed),
  };
}

/** The stored dismissals, or none when the settings cannot be read. */
export async function loadDismissals(): Promise<AuthDismissals | null> {
  try {
    return dismissalsFrom(await loadSettings());
  } catch (error) {
    log.warn(`[auth] loading dismissals failed: ${error instanceof Error ? error.message : String(error)}`);
    return null;
  }
}

/** Merges one dismissal into the stored settings; per-account maps key by key. A failure keeps memory as it is. */
export async function persistDismissal(
  key: "signInUpsellDismissedAt" | "firstAccountPromptDismissedAt" | FlagMapKey,
  value: string | Record<string, true>,
): Promise<void> {
  try {
    await transactSettings((current) => ({
      ...current,
      [key]: typeof value === "string" ? value : { ...flagMap(current[key]), ...value },
    }));
  } catch (error) {
    log.warn(`[auth] saving ${key} failed: ${error instanceof Error ? error.message : String(error)}`);
  }
}
