import { useEffect, useState } from "react";

import { useTheme } from "@corvanta/ui/theme";

import { useInboxStore } from "../../../stores/inboxStore";
import { computeSyncIndicatorAccountIds, SYNC_BLINK_MS, syncIndicatorLabel } from "./syncIndicatorModel";

function useBlink(active: boolean): boolean {
  const [dim, setDim] = useState(false);
  useEffect(() => {
    if (!active) return undefined;
    const timer = setInterval(() => setDim((value) => !value), SYNC_BLINK_MS);
    return () => clearInterval(timer);
  }, [active]);
  return active && dim;
}

/** "Syncing…" with a blinking dot while any account fetches mail; nothing otherwise. */
export function SyncIndicator() {
  const theme = useTheme();
  const count = useInboxStore((state) => computeSyncIndicatorAccountIds(state.syncStatusByAccount).length);
  const label = syncIndicatorLabel(count);
  const dim = useBlink(label !== null);
  if (label === null) return null;
  return (
    <div
      role="status"
      style={{
        display: "flex",
        alignItems: "center",
        gap: theme.spacing[6],
        fontSize: theme.typography.sizes.caption,
        color: theme.colors.text4,
        whiteSpace: "nowrap",
      }}
    >
      <span
        aria-hidden
        style={{
          width: 5,
          height: 5,
          borderRadius: theme.radius.full,
          background: theme.colors.text4,
          opacity: dim ? 0.35 : 1,
        }}
      />
      {label}
    </div>
  );
}
