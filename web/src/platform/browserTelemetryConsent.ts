import {
  registerTelemetryConsentProvider,
  type TelemetryConsentProvider,
} from "@corvanta/core/observability/telemetryConsent";

export const TELEMETRY_CONSENT_KEY = "corvanta.telemetry.allow";

/** Consent kept per device in local storage; only the exact text "true" consents. */
export function browserTelemetryConsentProvider(
  storage: () => Storage = () => localStorage,
): TelemetryConsentProvider {
  const listeners = new Set<(value: boolean) => void>();
  return {
    get() {
      try {
        return storage().getItem(TELEMETRY_CONSENT_KEY) === "true";
      } catch {
        return false;
      }
    },
    set(value) {
      try {
        storage().setItem(TELEMETRY_CONSENT_KEY, value ? "true" : "false");
      } catch {
        // The answer still applies to this session.
      }
      for (const listener of [...listeners]) {
        try {
          listener(value);
        } catch {
          // One failing subscriber must not keep the others from hearing it.
        }
      }
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

export function registerBrowserTelemetryConsentProvider(): void {
  registerTelemetryConsentProvider(browserTelemetryConsentProvider());
}
