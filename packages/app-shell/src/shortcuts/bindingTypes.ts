/** One key of a chord; the modifiers count as false when absent. */
export interface Binding {
  key: string;
  cmd?: boolean;
  shift?: boolean;
  alt?: boolean;
  ctrl?: boolean;
}

/** Command id → its bindings, or null for a disabled command. */
export type ShortcutOverrides = Readonly<Record<string, readonly Binding[] | null>>;

export const SHORTCUT_PRESET_IDS = ["corvanta", "gmail", "outlook", "apple-mail", "single-key"] as const;
export type ShortcutPresetId = (typeof SHORTCUT_PRESET_IDS)[number];

export function isShortcutPresetId(value: unknown): value is ShortcutPresetId {
  return typeof value === "string" && (SHORTCUT_PRESET_IDS as readonly string[]).includes(value);
}
