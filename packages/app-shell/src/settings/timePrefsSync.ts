import { useMemo } from "react";

import {
  resolveTimePrefs,
  setResolvedTimePrefs,
  type ResolvedTimePrefs,
} from "@corvanta/core/utils/timePrefs";

import { useInboxStore } from "../stores/inboxStore";

/** The clock format and first weekday the user chose, with "auto" resolved from the locale. */
export function useTimePrefs(): ResolvedTimePrefs {
  const timeFormat = useInboxStore((state) => state.timeFormat);
  const weekStart = useInboxStore((state) => state.weekStart);
  return useMemo(() => resolveTimePrefs(timeFormat, weekStart), [timeFormat, weekStart]);
}

export const useHour12 = (): boolean => useTimePrefs().hour12;
export const useWeekStart = (): ResolvedTimePrefs["weekStart"] => useTimePrefs().weekStart;

/**
 * Keeps the shared resolved snapshot (read outside components: snooze labels,
 * reminders, notifications) in step with the settings: pushed at once, then
 * only when the clock format or the week start actually change.
 */
export function startTimePrefsSync(): () => void {
  const push = (state: {
    timeFormat: Parameters<typeof resolveTimePrefs>[0];
    weekStart: Parameters<typeof resolveTimePrefs>[1];
  }) => setResolvedTimePrefs(resolveTimePrefs(state.timeFormat, state.weekStart));
  let last = useInboxStore.getState();
  push(last);
  return useInboxStore.subscribe((state) => {
    if (state.timeFormat === last.timeFormat && state.weekStart === last.weekStart) return;
    last = state;
    push(state);
  });
}
