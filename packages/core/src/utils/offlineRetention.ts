export type OfflineRetentionPreset = "off" | "3m" | "6m" | "1y" | "all";

export const OFFLINE_RETENTION_PRESETS: readonly OfflineRetentionPreset[] = ["off", "3m", "6m", "1y", "all"];

const DAY_MS = 86_400_000;
/** The window kept when offline mode is off and the account has no window of its own. */
const OFF_WINDOW_DAYS = 30;

const PRESET_DAYS: Readonly<Record<OfflineRetentionPreset, number | null>> = {
  off: OFF_WINDOW_DAYS,
  "3m": 90,
  "6m": 180,
  "1y": 365,
  all: null,
};

export function isOfflineRetentionPreset(value: unknown): value is OfflineRetentionPreset {
  return typeof value === "string" && (OFFLINE_RETENTION_PRESETS as readonly string[]).includes(value);
}

/** Days of mail a preset keeps; null keeps everything. */
export function offlineRetentionPresetToDays(preset: OfflineRetentionPreset): number | null {
  return PRESET_DAYS[preset];
}

/** The oldest receive time a window of `days` reaches back to; 0 for no limit. */
export function backfillCutoffAtFromDays(days: number | null, nowMs: number = Date.now()): number {
  return days === null ? 0 : nowMs - days * DAY_MS;
}

export interface RetentionInputs {
  offlineModeEnabled: boolean;
  globalPreset: OfflineRetentionPreset;
  accountOverride?: OfflineRetentionPreset;
  accountBackfillWindowDays?: number;
}

/** The days of mail one account keeps locally; null for everything. */
export function resolveOfflineRetentionDays(inputs: RetentionInputs): number | null {
  if (!inputs.offlineModeEnabled) return inputs.accountBackfillWindowDays ?? OFF_WINDOW_DAYS;
  return offlineRetentionPresetToDays(inputs.accountOverride ?? inputs.globalPreset);
}

export interface SearchRetentionInputs {
  offlineModeEnabled: boolean;
  globalPreset: OfflineRetentionPreset;
  /** What a platform indexes with offline mode off; null (everything) here. */
  mobileDefaultDaysWhenOff: number | null;
}

/** The days of mail the search index reaches back to; null for everything. */
export function resolveSearchIndexRetentionDays(inputs: SearchRetentionInputs): number | null {
  if (!inputs.offlineModeEnabled) return inputs.mobileDefaultDaysWhenOff;
  return offlineRetentionPresetToDays(inputs.globalPreset);
}

/** Bodies of mail received before this instant are dropped; null keeps them all. */
export function janitorAgeCutoffMsFromDays(days: number | null, nowMs: number = Date.now()): number | null {
  return days === null ? null : nowMs - days * DAY_MS;
}
