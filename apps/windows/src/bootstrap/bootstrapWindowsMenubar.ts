import { loadSettings } from "@corvanta/app-shell/settings";
import { startReconciler } from "@corvanta/app-shell/startup/startReconciler";
import { tryGetReconciler } from "@corvanta/app-shell/startup/reconcilerRegistry";
import { runStartupStep } from "@corvanta/app-shell/startup/startupSteps";
import { useInboxStore } from "@corvanta/app-shell/stores/inboxStore";
import { registerDeviceIdProvider } from "@corvanta/core/platform/backend/deviceId";
import { createDeviceIdProvider } from "@corvanta/core/platform/backend/deviceIdProvider";
import { getTokenStore } from "@corvanta/core/platform/tokenStore/tokenStoreRegistry";
import { registerDatabase } from "@corvanta/database/databaseSlot";
import { openWindowsDatabase } from "@corvanta/database/openMailStore";
import { startDatabaseQueryBridge } from "@corvanta/database/readCache/queryBridge";
import { getQueryClient } from "@corvanta/database/readCache/queryClient";
import { bootstrapDesktopMenubar } from "@corvanta/desktop-shared/bootstrap/bootstrapDesktopMenubar";

const LOG_PREFIX = "[bootstrapWindowsMenubar]";

/** The calendar popover's bootstrap over the main window's store file. */
export function bootstrapWindowsMenubar(): Promise<void> {
  return bootstrapDesktopMenubar({
    registerDeviceIdProvider,
    createDeviceIdProvider: () => createDeviceIdProvider(),
    openDatabase: () => openWindowsDatabase(),
    registerDatabase,
    startReconciler: (db) => void startReconciler(db),
    hydrateReconciler: async () => tryGetReconciler()?.hydrate(),
    loadSettings,
    loadStoredAccounts: () => getTokenStore().loadAll(),
    getInboxState: () => useInboxStore.getState(),
    setInboxState: (patch) => useInboxStore.setState(patch),
    startDatabaseQueryBridge: (db) => void startDatabaseQueryBridge(db.events, getQueryClient()),
    registerCalendarWriteEngine: () => runStartupStep("calendarWriteEngine"),
    warn: (message, error) => console.warn(`${LOG_PREFIX} ${message}`, error),
  });
}
