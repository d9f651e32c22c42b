import { quietSlot } from "@corvanta/core/platform/serviceRegistry";

export type SignInState = "unknown" | "signed-in" | "signed-out";

/** The backend sign-in as start-up reads it; the session store registers it. */
export interface SignInSource {
  state(): SignInState;
  subscribe(listener: (state: SignInState) => void): () => void;
}

const signedOut: SignInSource = { state: () => "signed-out", subscribe: () => () => undefined };
const signIn = quietSlot<SignInSource>("registerSignInSource", signedOut);
export const registerSignInSource = signIn.register;
export const getSignInSource = signIn.get;

/** The account vault as start-up drives it; absent until the vault registers it. */
export interface VaultStartup {
  isUnlocked(): boolean;
  /** Pulls the vault and applies it to the store. */
  runFirstSync(): Promise<void>;
  /** Called after each apply of a vault pull to the store. */
  onApplyComplete(listener: () => void): () => void;
}

const vault = quietSlot<VaultStartup | null>("registerVaultStartup", null);
export const registerVaultStartup = vault.register;
export const getVaultStartup = vault.get;
