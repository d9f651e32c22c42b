import { useEffect, useRef } from "react";

import { getAppStateSource } from "../startup/appState";
import { useAuthStore } from "../stores/authStore";
import { getDesktopVault } from "./desktopVault";

export const FOREGROUND_PULL_INTERVAL_MS = 30_000;

/** Pulls the vault when the window comes back to the front, at most once per 30 s. */
export function useForegroundVaultPull(now: () => number = Date.now): void {
  const lastPull = useRef<number | null>(null);
  useEffect(
    () =>
      getAppStateSource().subscribe((state) => {
        if (state !== "active") return;
        if (useAuthStore.getState().status !== "signed-in") return;
        const at = now();
        if (lastPull.current !== null && at - lastPull.current < FOREGROUND_PULL_INTERVAL_MS) return;
        lastPull.current = at;
        getDesktopVault()
          .pullDelta()
          .catch((error: unknown) => console.warn("[focus-pull] vault pull failed:", error));
      }),
    [now],
  );
}
