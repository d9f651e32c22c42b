import { quietSlot } from "../serviceRegistry";

export type AuthStatus = "unknown" | "checking" | "signed-in" | "signed-out";
export type SignOutReason = "orphaned" | "device-revoked";

/** What the backend client needs of the sign-in state, which lives above it. */
export interface SessionControl {
  authStatus(): AuthStatus;
  signOut(options: { reason: SignOutReason }): Promise<void> | void;
  /** Re-validates the session with the backend. */
  hydrate(options: { force: boolean }): Promise<void> | void;
}

// Before the sign-in state exists nobody is signed in, so there is nothing to end.
const signedOutOfNothing: SessionControl = {
  authStatus: () => "unknown",
  signOut: () => undefined,
  hydrate: () => undefined,
};

const slot = quietSlot<SessionControl>("registerSessionControl", signedOutOfNothing);

export const registerSessionControl = slot.register;
export const getSessionControl = slot.get;
export const hasSessionControl = slot.has;
