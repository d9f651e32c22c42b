import { useSyncExternalStore } from "react";

import { getSessionControl } from "@corvanta/core/platform/backend/sessionControl";
import { hasSessionTokenService, loadSessionToken } from "@corvanta/core/platform/backend/sessionToken";

/** Whether a backend session token is stored on this device; false when none can be read. */
export async function hasStoredSessionToken(): Promise<boolean> {
  if (!hasSessionTokenService()) return false;
  try {
    return Boolean(await loadSessionToken());
  } catch {
    return false;
  }
}

export type GuestSessionResult = { ok: true } | { ok: false; error: string };

type GuestSessionStarter = () => Promise<GuestSessionResult>;

const noGuestSessions: GuestSessionStarter = () =>
  Promise.resolve({ ok: false, error: "Could not start a session." });

let guestSessionStarter: GuestSessionStarter = noGuestSessions;

/** Installs the backend's guest-session start; until then a guest session cannot start. */
export function registerGuestSessionStarter(start: GuestSessionStarter): void {
  guestSessionStarter = start;
}

export const startGuestSession = (): Promise<GuestSessionResult> =>
  guestSessionStarter().catch((error: unknown) => ({
    ok: false as const,
    error: error instanceof Error ? error.message : "Could not start a session.",
  }));

const noSubscription = () => () => undefined;

/** The backend sign-in status as the session control reports it. */
export function useAuthStatus(): string {
  return useSyncExternalStore(noSubscription, () => getSessionControl().authStatus());
}
