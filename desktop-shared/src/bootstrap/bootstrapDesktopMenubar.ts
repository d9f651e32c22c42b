import type { ConnectedAccount } from "@corvanta/app-shell/stores/inbox/accountTypes";
import type { InboxState } from "@corvanta/app-shell/stores/inboxStore";
import type { DeviceIdProvider } from "@corvanta/core/platform/backend/deviceId";
import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import type { Database } from "@corvanta/database/database";

import { readPopoverSettings } from "./popoverSettings";

export interface DesktopReadOnlyBootstrapOptions {
  registerDeviceIdProvider: (provider: DeviceIdProvider) => void;
  createDeviceIdProvider: () => DeviceIdProvider;
  openDatabase: () => Promise<Database>;
  registerDatabase: (db: Database) => void;
  startReconciler: (db: Database) => void;
  hydrateReconciler: () => Promise<void>;
  /** The stored settings object; absent where the page keeps no settings. */
  loadSettings?: () => Promise<unknown>;
  loadStoredAccounts: () => Promise<StoredAccount[]>;
  getInboxState: () => InboxState;
  setInboxState: (patch: Partial<InboxState>) => void;
  warn: (message: string, error?: unknown) => void;
}

export interface DesktopMenubarBootstrapOptions extends DesktopReadOnlyBootstrapOptions {
  startDatabaseQueryBridge: (db: Database) => void;
  /** A calendar engine for the popover's own writes, with no background polling. */
  registerCalendarWriteEngine: () => void | Promise<void>;
}

async function applyPopoverSettings(options: DesktopReadOnlyBootstrapOptions): Promise<void> {
  if (!options.loadSettings) return;
  try {
    const settings = readPopoverSettings(await options.loadSettings().catch(() => ({})));
    const state = options.getInboxState();
    if (settings.themeMode) state.setThemeMode(settings.themeMode);
    if (settings.themeVariant) state.setThemeVariant(settings.themeVariant);
    options.setInboxState({ hiddenCalendarIds: settings.hiddenCalendarIds });
  } catch (error) {
    options.warn("desktop readonly settings load failed:", error);
  }
}

async function addStoredAccountsLocked(options: DesktopReadOnlyBootstrapOptions): Promise<void> {
  try {
    const accounts = await options.loadStoredAccounts();
    for (const account of accounts) {
      const state = options.getInboxState();
      if (state.accounts.some((entry) => entry.account.id === account.id)) continue;
      state.addLockedAccount(account);
    }
  } catch (error) {
    options.warn("desktop readonly tokenStore.loadAll failed:", error);
  }
}

/**
 * The calendar popover's page reads what the main window keeps: the same
 * store file through the host's one connection, the theme, and the accounts,
 * all locked (it builds no adapters, runs no engine, queue or janitor).
 */
export async function bootstrapDesktopReadOnly(options: DesktopReadOnlyBootstrapOptions): Promise<Database> {
  options.registerDeviceIdProvider(options.createDeviceIdProvider());
  const db = await options.openDatabase();
  options.registerDatabase(db);
  options.startReconciler(db);
  await options.hydrateReconciler();
  await applyPopoverSettings(options);
  await addStoredAccountsLocked(options);
  return db;
}

/** An account the popover may write calendar events for without building its mail adapter. */
function writableCalendar(entry: ConnectedAccount): boolean {
  const { account } = entry;
  if (!entry.capabilities.calendar || !entry.locked || entry.needsReconnect) return false;
  if (account.provider === "eds") return false;
  return (
    account.provider !== "dav" ||
    (account.dav as { passwordConfigured?: unknown } | undefined)?.passwordConfigured === true
  );
}

/** The popover's bootstrap: read-only, plus live queries and calendar writes. */
export async function bootstrapDesktopMenubar(options: DesktopMenubarBootstrapOptions): Promise<void> {
  const db = await bootstrapDesktopReadOnly(options);
  try {
    options.startDatabaseQueryBridge(db);
  } catch (error) {
    options.warn("desktop menubar databaseQueryBridge failed:", error);
  }
  for (const entry of options.getInboxState().accounts.filter(writableCalendar))
    options.getInboxState().setAccountLocked(entry.account.id, false);
  try {
    await options.registerCalendarWriteEngine();
  } catch (error) {
    options.warn("desktop menubar calendar engine registration failed:", error);
  }
}
