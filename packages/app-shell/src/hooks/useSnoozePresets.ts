import { buildSnoozePresets, type SnoozePreset } from "@corvanta/core/utils/snoozePresets";
import { useMemo } from "react";

import { useInboxStore } from "../stores/inboxStore";

/** The snooze presets of the user's wake times; menus re-render when the setting changes. */
export function useSnoozePresets(): SnoozePreset[] {
  const times = useInboxStore((state) => state.snoozeTimes);
  return useMemo(() => buildSnoozePresets(times), [times]);
}
