import type { ComponentType } from "react";

import type { SettingsSection } from "../../stores/inbox/uiTypes";

/** The sidebar's groups, in order: accounts; this device; lists and search; help. */
export type SettingsGroupIndex = 0 | 1 | 2 | 3;

export interface SettingsSectionEntry {
  id: SettingsSection;
  group: SettingsGroupIndex;
  /** The place inside its group. */
  order: number;
  label: string;
  component: ComponentType;
}

const sections = new Map<SettingsSection, SettingsSectionEntry>();
const listeners = new Set<() => void>();
let snapshot: readonly SettingsSectionEntry[] = [];

/** Adds a section to the settings window (a later registration of an id replaces the earlier one). */
export function registerSettingsSection(entry: SettingsSectionEntry): void {
  sections.set(entry.id, entry);
  snapshot = [...sections.values()].sort((a, b) => a.group - b.group || a.order - b.order);
  for (const listener of listeners) listener();
}

export const settingsSections = (): readonly SettingsSectionEntry[] => snapshot;

export function subscribeSettingsSections(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** The section a stored id shows: itself when registered, else General. */
export function resolveSettingsSection(id: string): SettingsSection {
  return sections.has(id as SettingsSection) ? (id as SettingsSection) : "general";
}

export const settingsSectionEntry = (id: SettingsSection): SettingsSectionEntry | undefined =>
  sections.get(id);

/** Forgets every section; for tests. */
export function resetSettingsSections(): void {
  sections.clear();
  snapshot = [];
}
