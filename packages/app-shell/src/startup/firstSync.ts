import { useInboxStore } from "../stores/inboxStore";
import { getSignInSource, getVaultStartup } from "./sessionSeams";

export interface BootstrapFirstSyncOptions {
  /** The sign-in check the shell started beside the bootstrap. */
  hydratePromise: Promise<unknown>;
  isCancelled: () => boolean;
  runFirstSync?: () => Promise<void>;
  afterFirstSync?: () => Promise<void> | void;
  afterSignedIn?: () => Promise<void> | void;
  onHydrateError?: (error: unknown) => void;
  onFirstSyncError?: (error: unknown) => void;
}

function vaultFirstSync(): Promise<void> {
  const vault = getVaultStartup();
  return vault ? vault.runFirstSync() : Promise.reject(new Error("the account vault is not available"));
}

/**
 * The vault's first sync once signed in and the local accounts are in the
 * store. `firstSyncCompleted` is set whether it worked or not, so the screen
 * that waits for it after sign-in always ends.
 */
export async function runBootstrapFirstSync(options: BootstrapFirstSyncOptions): Promise<void> {
  try {
    await options.hydratePromise;
  } catch (error) {
    options.onHydrateError?.(error);
  }
  if (options.isCancelled()) return;
  if (getSignInSource().state() !== "signed-in" || !useInboxStore.getState().bootstrapComplete) return;
  try {
    await (options.runFirstSync ?? vaultFirstSync)();
    if (!options.isCancelled()) await options.afterFirstSync?.();
  } catch (error) {
    options.onFirstSyncError?.(error);
  }
  if (options.isCancelled()) return;
  useInboxStore.setState({ firstSyncCompleted: true });
  await options.afterSignedIn?.();
}
