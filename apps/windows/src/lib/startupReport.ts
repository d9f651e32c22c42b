import { exceptionEvent } from "@corvanta/core/observability/errorReporting/reportEvent";
import { scrubEvent } from "@corvanta/core/observability/errorReporting/scrubEvent";
import { sendReport } from "@corvanta/core/observability/errorReporting/sendReport";
import { TELEMETRY_CONSENT_KEY } from "@corvanta/web/platform/browserTelemetryConsent";

import { buildSettings } from "./buildSettings";
import { pageGlobals } from "./pageGlobals";

let reported = false;

function storedConsent(): boolean {
  try {
    return globalThis.localStorage?.getItem(TELEMETRY_CONSENT_KEY) === "true";
  } catch {
    return false;
  }
}

/**
 * One fatal report of a start-up failure, sent without the reporting client
 * (which may be what failed) and only with the user's stored consent. The
 * armed client reports for itself, so then this stays silent.
 */
export async function reportStartupFailure(error: unknown): Promise<void> {
  if (reported) return;
  const target = buildSettings().errorReporting;
  if (!storedConsent() || pageGlobals.__corvantaSentryArmed === true || !target) return;
  reported = true;
  const settings = buildSettings();
  const event = exceptionEvent(error, "fatal");
  event.logger = "startup-guard";
  event.tags = { startup_failure: "true" };
  event.release = `corvanta@${settings.version}`;
  event.environment = settings.development ? "development" : "production";
  event.request = {
    ...(globalThis.location ? { url: globalThis.location.href } : {}),
    ...(globalThis.navigator ? { headers: { "User-Agent": globalThis.navigator.userAgent } } : {}),
  };
  await sendReport(target, scrubEvent(event));
}
