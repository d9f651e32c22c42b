import { quietSlot } from "@corvanta/core/platform/serviceRegistry";

/** What the desktop shell needs of the account vault; the vault registers it. */
export interface DesktopVault {
  isUnlocked(): boolean;
  /** Whether an account waits in the apply drop list because the vault is locked. */
  hasLockedDeferred(): boolean;
  /** Pulls a vault delta and applies a non-empty one to the store. */
  pullDelta(): Promise<void>;
  subscribe(listener: () => void): () => void;
}

// Until the vault registers itself there is nothing to unlock or pull.
const noVault: DesktopVault = {
  isUnlocked: () => false,
  hasLockedDeferred: () => false,
  pullDelta: () => Promise.resolve(),
  subscribe: () => () => undefined,
};

const slot = quietSlot<DesktopVault>("registerDesktopVault", noVault);

export const registerDesktopVault = slot.register;
export const getDesktopVault = slot.get;
