// @vitest-environment jsdom
import { describe, expect, it, vi } from "vitest";

import { getPlatformCapabilityReport } from "@corvanta/core/platform/capabilities";
import { getPlatformFetch } from "@corvanta/core/platform/platformFetch";
import { platformFetch } from "@corvanta/desktop-shared/platform/http";
import { registrationHistory } from "@corvanta/core/platform/serviceRegistry";
import { getSecretStorage, InMemorySecretStorage } from "@corvanta/core/platform/secretStorage/secretStorage";
import { getTokenStore, makeTokenStore } from "@corvanta/core/platform/tokenStore/tokenStoreRegistry";
import { hasSettingsService } from "@corvanta/core/platform/settingsService";
import { hasTelemetryConsentProvider } from "@corvanta/core/observability/telemetryConsent";
import { getConsolidatedWindowsFallbackStorage } from "./platform/secrets/windowsFallbackStorage";
import { hasSupportLogsProvider } from "@corvanta/core/platform/supportLogs/supportLogsProvider";

describe("the registration module", () => {
  it("registers the page's services in their fixed order, the Windows ones last", async () => {
    const info = vi.spyOn(console, "info").mockImplementation(() => undefined);
    const { registerPlatformServices } = await import("./registerPlatformServices");
    registerPlatformServices();

    expect(registrationHistory()).toEqual([
      // the desktop adapter factory, registered by its import
      "registerCreateAdapterFor",
      // the sign-in store's session control, registered by its import
      "registerSessionControl",
      // the Windows token store, built first so it is the only one
      "registerTokenStore",
      "registerAccountRowStore",
      // the shared browser services
      "registerPlatformCapabilityReport",
      "registerSettingsService",
      "registerPowerEvents",
      // the Windows services
      "registerPlatformCapabilityReport",
      "registerTelemetryConsentProvider",
      "installConsoleForwarding",
      "registerSupportLogsProvider",
      "registerTcpTransportFactory",
      "installExternalLinkOpener",
      "registerNativeInputHooks",
      // the desktop power events, with the host's "terminate"
      "registerPowerEvents",
      // the module's own statements
      "registerVaultCipher",
      "registerSecretStorage",
      "registerVaultKeychain",
      "registerDeviceIdProvider",
      "registerSessionTokenService",
      "registerPlatformFetch",
      "registerDesktopSqlHost",
      // the account vault's outbox behind the token store, the settings and the sign-in lifecycle
      "registerAccountVaultSync",
      "registerPushSettings",
      "registerVaultFlusher",
      "registerAuthLifecycleHooks",
      // its pull, apply and first sync, what start-up and the shell read of it, its sign-in hooks
      "registerPullVault",
      "registerApplyVaultPullToStore",
      "registerRunFirstSync",
      "registerVaultStartup",
      "registerDesktopVault",
      "registerAuthLifecycleHooks",
      // the cross-device recovery and the account health beside the pull
      "registerVaultPullAndApply",
      "registerVaultRecovery",
      "registerBodyHydratorFactory",
      "registerImagePreloaderFactory",
      "registerBackfillSchedulerFactory",
      // start at login, with the stored choice applied again
      "registerLaunchAtLogin",
    ]);
    expect(getPlatformFetch()).toBe(platformFetch);
    expect(getSecretStorage()).toBe(getConsolidatedWindowsFallbackStorage());
    // The browser services asked for a token store too, and got the Windows one.
    expect(getTokenStore()).toBe(makeTokenStore(new InMemorySecretStorage()));
    expect(getPlatformCapabilityReport()).toMatchObject({ platform: "windows", shell: "desktop" });
    expect(hasSettingsService() && hasTelemetryConsentProvider() && hasSupportLogsProvider()).toBe(true);
    // Logged once, last, through the forwarded console.
    expect(info.mock.calls.map(([line]) => String(line).split(" ").slice(0, 3).join(" "))).toEqual([
      "[platform.capabilities] platform=windows shell=desktop",
    ]);
    expect(info.mock.calls[0]?.[0]).toContain(
      "menuOrTaskbarBadge=full (taskbar overlay badge) calendarTray=full shareIntake=unsupported",
    );
  });
});
