import { useSyncExternalStore } from "react";

import { quietSlot } from "@corvanta/core/platform/serviceRegistry";

/** What the desktop shell needs of the backend sign-in and the vault. */
export interface DesktopSession {
  authStatus(): string;
  sessionTokenMissing(): boolean;
  vaultUnlocked(): boolean;
  hasLockedDeferred(): boolean;
  hydrate(): Promise<void> | void;
  openFirstAccountPrompt(): void;
  /** A vault delta pulled and applied; resolves false when nothing changed. */
  pullVaultDelta(): Promise<boolean>;
  subscribe(listener: () => void): () => void;
}

// Before the sign-in state registers itself nobody is signed in and no
// session token is known to be lost.
const signedOutDevice: DesktopSession = {
  authStatus: () => "signed-out",
  sessionTokenMissing: () => false,
  vaultUnlocked: () => false,
  hasLockedDeferred: () => false,
  hydrate: () => undefined,
  openFirstAccountPrompt: () => undefined,
  pullVaultDelta: () => Promise.resolve(false),
  subscribe: () => () => undefined,
};

const slot = quietSlot<DesktopSession>("registerDesktopSession", signedOutDevice);

export const registerDesktopSession = slot.register;
export const getDesktopSession = slot.get;

export interface DesktopSessionView {
  authStatus: string;
  sessionTokenMissing: boolean;
  vaultUnlocked: boolean;
  hasLockedDeferred: boolean;
}

const subscribe = (listener: () => void) => getDesktopSession().subscribe(listener);
const snapshotKey = (): string => {
  const session = getDesktopSession();
  return JSON.stringify([
    session.authStatus(),
    session.sessionTokenMissing(),
    session.vaultUnlocked(),
    session.hasLockedDeferred(),
  ]);
};

/** The session fields the screen choice reads, re-read on every change. */
export function useDesktopSessionView(): DesktopSessionView {
  const [authStatus, sessionTokenMissing, vaultUnlocked, hasLockedDeferred] = JSON.parse(
    useSyncExternalStore(subscribe, snapshotKey),
  ) as [string, boolean, boolean, boolean];
  return { authStatus, sessionTokenMissing, vaultUnlocked, hasLockedDeferred };
}
