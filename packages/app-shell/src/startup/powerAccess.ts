import { getPowerEvents } from "@corvanta/core/platform/powerEvents";

import { useInboxStore } from "../stores/inboxStore";

export function isOnline(): boolean {
  return getPowerEvents().isOnline();
}

/** Background syncs wait while offline, and on a cellular link while Wi-Fi-only sync is on. */
export function shouldProactivelySync(): boolean {
  const power = getPowerEvents();
  if (!power.isOnline()) return false;
  return !(power.isCellular() && useInboxStore.getState().wifiOnlySync);
}
