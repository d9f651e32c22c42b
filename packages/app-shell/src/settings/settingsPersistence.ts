import { useInboxStore, type InboxState } from "../stores/inboxStore";
import { hydrationPatch, type HydrateOptions } from "./hydrateSettings";
import { loadSettings, saveSettingsPreservingExternalFields } from "./settingsAccess";
import { getSettingsVaultBridge } from "./settingsVaultBridge";
import { snapshotOfState, toVaultSettingsPatchFromState, type PersistedSettings } from "./snapshot";
import { settingsSnapshotsEqual } from "./snapshotEquality";

// One persistence per page: repeated mounts of the hook are no-ops.
let started = false;
let hydrated = false;
let lastSaved: PersistedSettings | null = null;
let unsubscribe: (() => void) | null = null;
// Set while the vault's own settings are written into the store: they are saved, never sent back.
let fromVault = false;

function onStoreChange(state: InboxState): void {
  // Until the stored object is applied, the store's defaults must never overwrite it.
  if (!hydrated || !lastSaved) return;
  const snapshot = snapshotOfState(state);
  if (settingsSnapshotsEqual(snapshot, lastSaved)) return;
  const previous = lastSaved;
  lastSaved = snapshot;
  saveSettingsPreservingExternalFields(snapshot).catch((error: unknown) => {
    console.warn("[settings] save failed:", error);
    // The stored object still holds the previous snapshot: the next change
    // must write every field that differs from it, this one included.
    if (lastSaved === snapshot) lastSaved = previous;
  });
  const vault = getSettingsVaultBridge();
  if (!fromVault && vault?.isSignedIn()) vault.pushSettings(toVaultSettingsPatchFromState(state));
}

/** Loads the stored object into the store once, then writes every persisted change back. */
export function startSettingsPersistence(options: HydrateOptions): Promise<void> {
  if (started) return Promise.resolve();
  started = true;
  unsubscribe = useInboxStore.subscribe(onStoreChange);
  return (async () => {
    let stored: PersistedSettings;
    try {
      stored = await loadSettings();
    } catch (error) {
      // Without the stored object nothing is written this run: a save of the
      // defaults would replace the user's settings.
      console.warn("[settings] load failed:", error);
      return;
    }
    useInboxStore.setState(hydrationPatch(stored, useInboxStore.getState(), options));
    lastSaved = snapshotOfState(useInboxStore.getState());
    hydrated = true;
  })();
}

/** Runs store writes that came from the vault: the persistence saves them without pushing them back. */
export function applyWithoutVaultEcho(write: () => void): void {
  fromVault = true;
  try {
    write();
  } finally {
    fromVault = false;
  }
}

/** Ends the persistence so it can start again; for tests. */
export function resetSettingsPersistence(): void {
  unsubscribe?.();
  unsubscribe = null;
  started = false;
  hydrated = false;
  lastSaved = null;
}
