import { registerDeviceIdProvider } from "@corvanta/core/platform/backend/deviceId";
import { createDeviceIdProvider } from "@corvanta/core/platform/backend/deviceIdProvider";
import { secretSessionTokenService } from "@corvanta/core/platform/backend/secretSessionTokenService";
import { registerSessionTokenService } from "@corvanta/core/platform/backend/sessionToken";
import { logPlatformCapabilityReport } from "@corvanta/core/platform/capabilities";
import { registerPlatformFetch } from "@corvanta/core/platform/platformFetch";
import { registerPowerEvents } from "@corvanta/core/platform/powerEvents";
import { registerSecretStorage } from "@corvanta/core/platform/secretStorage/secretStorage";
import { registerDesktopSqlHost } from "@corvanta/database/drivers/desktopSqlDriver";
// Importing the desktop adapter factory registers it.
import "@corvanta/desktop-shared/platform/createAdapterFor";
import { registerDesktopCrypto } from "@corvanta/desktop-shared/platform/crypto/registerDesktopCrypto";
import { platformFetch } from "@corvanta/desktop-shared/platform/http";
import { registerDesktopVaultKeychain } from "@corvanta/desktop-shared/platform/vault/registerDesktopVaultKeychain";
import { invoke } from "@corvanta/desktop-shared/platform/shell";
import { registerBrowserPlatformServices } from "@corvanta/web/registerBrowserPlatformServices";
import { registerBackfill } from "@corvanta/app-shell/sync/backfillScheduler";
import { registerBodyHydration } from "@corvanta/app-shell/sync/bodyHydration";
import { registerMimeReading } from "@corvanta/app-shell/sync/mimeReading/workerMimeReader";
import { registerImagePreloading } from "@corvanta/app-shell/sync/imagePreloading";
import { registerNewMailPoller } from "@corvanta/app-shell/hooks/useNewMailPoller";
import { registerVaultSync } from "@corvanta/app-shell/vault/registerVaultSync";
import { registerVaultAccountHealth } from "@corvanta/app-shell/vault/registerVaultAccountHealth";

import { desktopPowerEvents } from "./platform/desktopPowerEvents";
import { registerWindowsCapabilityReport } from "./platform/registrations/capabilities";
import { registerAddAccount } from "./platform/registrations/addAccount";
import { registerAttachmentSaving } from "./platform/registrations/attachments";
import { registerCompose } from "./platform/registrations/compose";
import { registerWindowsLaunchAtLogin } from "./platform/registrations/launchAtLogin";
import { registerConsoleForwarding } from "./platform/registrations/consoleForwarding";
import { registerExternalLinkOpener } from "./platform/registrations/externalLinks";
import { registerNativeInput } from "./platform/registrations/nativeInput";
import { registerPrivacyClients } from "./platform/registrations/privacyClients";
import { registerReleaseGuard } from "./platform/registrations/releaseGuard";
import { registerSettings } from "./platform/registrations/settings";
import { registerSupportLogs } from "./platform/registrations/supportLogs";
import { registerTcpTransport } from "./platform/registrations/tcpTransport";
import { registerTelemetryConsent } from "./platform/registrations/telemetryConsent";
import { registerWindowsTokenStore } from "./platform/registrations/tokenStore";
import { getConsolidatedWindowsFallbackStorage } from "./platform/secrets/windowsFallbackStorage";

// The page's platform services, in their one fixed order. A later
// registration of a service replaces an earlier one: the shared browser
// services first, then the Windows ones. A service that lands later goes in
// as one line at its place.
const platformRegistrations: readonly (() => void)[] = [
  // The first token store built is the page's only one, so the persistent one comes first.
  registerWindowsTokenStore,
  registerBrowserPlatformServices,
  registerWindowsCapabilityReport,
  registerTelemetryConsent,
  registerConsoleForwarding,
  registerSupportLogs,
  registerTcpTransport,
  // Links leave for the default browser (the sign-in bridge's window opening).
  registerExternalLinkOpener,
  registerNativeInput,
  registerReleaseGuard,
  // The browser's power events with the host's "terminate" on quit.
  () => registerPowerEvents(desktopPowerEvents()),
  // The pure hash and cipher facade and the vault's primitives, before any vault operation.
  registerDesktopCrypto,
  // Every device secret: the bag over the credential store and the fallback file.
  () => registerSecretStorage(getConsolidatedWindowsFallbackStorage()),
  // The vault key cache over the same chain, so a restart unlocks without the password.
  () => registerDesktopVaultKeychain(getConsolidatedWindowsFallbackStorage()),
  // The installation's id, before any backend call; the session token kept in the secret storage.
  () => registerDeviceIdProvider(createDeviceIdProvider()),
  () => registerSessionTokenService(secretSessionTokenService),
  // The shell's HTTP plugin: requests the host executes for the page.
  () => registerPlatformFetch(platformFetch),
  // The host's databases, reached through the bridge.
  () => registerDesktopSqlHost(invoke),
  // Accounts and settings go to the account vault through its outbox.
  registerVaultSync,
  // Recovery, the reconnect cooldown, the stale sweep and the vault's push events and top bar lines.
  registerVaultAccountHealth,
  // Message bodies fetched in the background and on open, once the engine starts,
  // and read on a worker, so a message with large attachments never holds the window.
  registerMimeReading,
  registerBodyHydration,
  // Their images next, through the backend's image proxy, whose client comes first.
  registerPrivacyClients,
  registerImagePreloading,
  // Older mail, folder ids and envelopes paged in while the user is idle.
  registerBackfill,
  // Accounts without push are pulled every minute and when the window returns.
  registerNewMailPoller,
  // Screens that open on host events.
  registerCompose,
  registerSettings,
  registerAddAccount,
  // Attachments are saved where the user chooses in the system's dialog.
  registerAttachmentSaving,
  // Start at login, with the stored choice applied again.
  registerWindowsLaunchAtLogin,
  // Last: the capability report, logged once.
  logPlatformCapabilityReport,
];

export function registerPlatformServices(): void {
  for (const register of platformRegistrations) register();
}
