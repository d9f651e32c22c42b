import { useEffect } from "react";

import type { SessionPersistError } from "../stores/auth/authTypes";
import { useAuthStore } from "../stores/authStore";
import { useInboxStore } from "../stores/inboxStore";

export const SESSION_PERSIST_TOAST_MS = 8_000;

const SESSION_NOT_SAVED =
  "Signed in, but this device couldn’t securely save the session. You may need to sign in again after restarting.";
const UNLOCK_KEY_NOT_CACHED =
  "Account secured, but this device couldn’t cache the unlock key. You’ll be asked to re-enter your password on the next launch.";

export const sessionPersistToastText = (stage: SessionPersistError["stage"]): string =>
  stage === "vault-seed" ? UNLOCK_KEY_NOT_CACHED : SESSION_NOT_SAVED;

/** Mounted in the inbox: a secret-storage failure after a sign-in shows once, then is forgotten. */
export function useSessionPersistErrorToast(): void {
  const failure = useAuthStore((state) => state.sessionPersistError);
  useEffect(() => {
    if (!failure) return;
    useInboxStore.getState().pushToast({
      message: sessionPersistToastText(failure.stage),
      kind: "error",
      durationMs: SESSION_PERSIST_TOAST_MS,
    });
    useAuthStore.getState().clearSessionPersistError();
  }, [failure]);
}
