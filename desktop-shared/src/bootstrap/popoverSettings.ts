import { normalizeThemeVariantForMode, parseHiddenCalendarIds } from "@corvanta/app-shell/settings";
import type { InboxState } from "@corvanta/app-shell/stores/inboxStore";

/** The three settings the calendar popover takes from the stored settings object. */
export interface PopoverSettings {
  themeMode?: InboxState["themeMode"];
  themeVariant?: InboxState["themeVariant"];
  hiddenCalendarIds: Record<string, true>;
}

const MODES: readonly unknown[] = ["system", "light", "dark"];

/** Reads the stored settings object; an unreadable one counts as empty. */
export function readPopoverSettings(stored: unknown): PopoverSettings {
  const settings = typeof stored === "object" && stored !== null ? (stored as Record<string, unknown>) : {};
  const mode = MODES.includes(settings.themeMode)
    ? (settings.themeMode as InboxState["themeMode"])
    : undefined;
  const variant = normalizeThemeVariantForMode(settings.themeVariant, settings.themeMode);
  return {
    ...(mode && { themeMode: mode }),
    ...(variant && { themeVariant: variant }),
    hiddenCalendarIds: parseHiddenCalendarIds(settings.hiddenCalendarIds) ?? {},
  };
}
