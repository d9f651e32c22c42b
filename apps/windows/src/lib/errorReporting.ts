import {
  createReportingClient,
  type ReportingClient,
} from "@corvanta/core/observability/errorReporting/reportingClient";
import { setTelemetryEnabled } from "@corvanta/core/observability/telemetry";
import {
  getTelemetryConsentValue,
  subscribeTelemetryConsentValue,
} from "@corvanta/core/observability/telemetryConsent";

import { buildSettings } from "./buildSettings";
import { pageGlobals } from "./pageGlobals";

let client: ReportingClient | null = null;
let armedFromConsent = false;

/** Arms the reporting client when the user consented and the build has a key. */
export function initSentry(): boolean {
  if (client) return true;
  const settings = buildSettings();
  if (!getTelemetryConsentValue() || !settings.errorReporting) return false;
  try {
    client = createReportingClient({
      target: settings.errorReporting,
      release: `corvanta@${settings.version}`,
      environment: settings.development ? "development" : "production",
      tracesSampleRate: settings.development ? 1.0 : 0.1,
      ignoreErrors: [/database is shutting down; query rejected/],
      // Consent may have been withdrawn while the event was being built.
      beforeSend: (event) => (getTelemetryConsentValue() ? event : null),
      userAgent: globalThis.navigator?.userAgent,
      pageUrl: () => globalThis.location?.href,
    });
    pageGlobals.__corvantaSentryArmed = true;
    return true;
  } catch {
    client = null;
    return false;
  }
}

function disarm(): void {
  setTelemetryEnabled(false);
  if (!client) return;
  const armed = client;
  client = null;
  pageGlobals.__corvantaSentryArmed = false;
  try {
    armed.close();
  } catch {
    // Already unarmed; a restart gives a clean slate.
  }
}

function applyConsent(value: boolean): void {
  if (value) initSentry();
  else disarm();
}

/** Follows the user's consent from now on; the entry calls it once, after the registrations. */
export function armSentryFromConsent(): void {
  if (armedFromConsent) return;
  armedFromConsent = true;
  applyConsent(getTelemetryConsentValue());
  subscribeTelemetryConsentValue(applyConsent);
}

/** Reports an error when the client is armed; resolves once it was sent or dropped. */
export async function captureException(err: unknown, context?: Record<string, unknown>): Promise<void> {
  await client?.captureException(err, context);
}
