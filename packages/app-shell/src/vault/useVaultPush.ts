import { useEffect } from "react";

import { getEventSourceClient } from "@corvanta/core/platform/push/eventSourceClient";

import { pullAndApplyVault } from "./vaultPullSeam";
import { listenForVaultPush } from "./vaultPushEvents";

/** The inbox shell's reaction to "vault" events of the backend's push stream. */
export function useVaultPush(): void {
  useEffect(
    () => listenForVaultPush(getEventSourceClient(), { pullAndApply: () => pullAndApplyVault() }),
    [],
  );
}
