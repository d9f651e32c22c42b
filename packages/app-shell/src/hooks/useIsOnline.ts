import { useEffect, useState } from "react";

import { getPowerEvents } from "@corvanta/core/platform/powerEvents";

/**
 * Whether this computer has a network; true when no connectivity service is
 * registered. An account's own "offline" state says its provider is unreachable.
 */
export function useIsOnline(): boolean {
  const [online, setOnline] = useState(() => getPowerEvents().isOnline());
  useEffect(() => {
    const power = getPowerEvents();
    const offAway = power.on("offline", () => setOnline(false));
    const offBack = power.on("online", () => setOnline(true));
    return () => {
      offAway();
      offBack();
    };
  }, []);
  return online;
}
