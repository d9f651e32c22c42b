import { registerBrowserTelemetryConsentProvider } from "@corvanta/web/platform/browserTelemetryConsent";

registerBrowserTelemetryConsentProvider();
