import { registerBrowserTelemetryConsentProvider } from "@corvanta/web/platform/browserTelemetryConsent";

export const registerTelemetryConsent = (): void => registerBrowserTelemetryConsentProvider();
