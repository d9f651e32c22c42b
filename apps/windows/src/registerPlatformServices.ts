import { logPlatformCapabilityReport } from "@corvanta/core/platform/capabilities";
import { registerPlatformFetch } from "@corvanta/core/platform/platformFetch";
import { registerSecretStorage } from "@corvanta/core/platform/secretStorage/secretStorage";
import { registerDesktopCrypto } from "@corvanta/desktop-shared/platform/crypto/registerDesktopCrypto";
import { platformFetch } from "@corvanta/desktop-shared/platform/http";

import { getConsolidatedWindowsFallbackStorage } from "./platform/secrets/windowsFallbackStorage";

// The page's platform services, in their one fixed order. Each import
// registers when it is evaluated, in the order of these lines, and a later
// registration of a service replaces an earlier one: the shared browser
// services first, then the Windows ones. A service that lands later goes in
// as one line at its place; the statements below run after every import.
//
//   1  Windows token store
//   2  shared browser services (capability report, settings, power events, ...)
//   3  Windows capability report
//   4  telemetry consent
//   5  console forwarding to the runtime log
//   6  support logs, then 8–17 session token, sockets, adapters, updater,
//      sign-in, captcha, native integrations, input, context-menu guard
//   19–24 statements: crypto, JMAP proxy, vault keychain, platform fetch,
//      unread badge, server-mediated sign-in
//   25 the capability report, logged once
import "./platform/registrations/tokenStore";
import "@corvanta/web/registerBrowserPlatformServices";
import "./platform/registrations/capabilities";
import "./platform/registrations/telemetryConsent";
import "./platform/registrations/consoleForwarding";
import "./platform/registrations/supportLogs";
import "./platform/registrations/tcpTransport";
import "./platform/registrations/nativeInput";
import "./platform/registrations/releaseGuard";

// The pure hash and cipher facade and the vault's primitives, before any vault operation.
registerDesktopCrypto();
// Every device secret: the bag over the credential store and the fallback file.
registerSecretStorage(getConsolidatedWindowsFallbackStorage());
// The shell's HTTP plugin: requests the host executes for the page.
registerPlatformFetch(platformFetch);
logPlatformCapabilityReport();
