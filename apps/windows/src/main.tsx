// The guard comes first so that any failure below it draws the failure panel.
import { renderStartupFailure } from "./lib/startupGuard";
// The tracer writes through the host bridge, so the bridge is connected next.
import "./lib/hostConnection";
import { bootTrace } from "./lib/bootTrace";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";

import { armSentryFromConsent } from "./lib/errorReporting";
import { warmLocaleDataOffThread } from "./lib/localeDataWarmup";

// Nothing else is imported statically: the rest of the application loads
// inside main(), where a failure in any of it is caught and shown.
bootTrace("main module evaluated (static imports ok)");

async function main(): Promise<void> {
  bootTrace("main() entered");
  // Before the module loads below, which it overlaps.
  warmLocaleDataOffThread();
  bootTrace("importing registerPlatformServices");
  const { registerPlatformServices } = await import("./registerPlatformServices");
  registerPlatformServices();
  bootTrace("registerPlatformServices done");

  // The mail store opens while the App's modules load; the bootstrap takes that open.
  void import("./bootstrap/earlyMailStore").then(
    ({ startMailStoreOpenEarly }) => startMailStoreOpenEarly(),
    () => undefined,
  );

  // After the registrations: the consent service is registered there.
  armSentryFromConsent();
  bootTrace("sentry armed");

  const { startTimePrefsSync } = await import("@corvanta/app-shell/settings/timePrefsSync");
  startTimePrefsSync();

  bootTrace("importing App");
  const { App, beginMainWindowStart, ErrorScreenChrome } = await import("./App");
  const { AppErrorBoundary } = await import("@corvanta/app-shell/components");
  bootTrace("App imported");

  const root = document.getElementById("root");
  if (!root) throw new Error("Missing #root container");
  bootTrace("rendering");
  beginMainWindowStart();
  createRoot(root).render(
    <StrictMode>
      <AppErrorBoundary chrome={<ErrorScreenChrome />}>
        <App />
      </AppErrorBoundary>
    </StrictMode>,
  );
}

main().catch((error: unknown) => {
  const details = error instanceof Error ? `${error.message}\n${error.stack ?? ""}` : String(error);
  bootTrace(`FAILED: ${details}`);
  renderStartupFailure(error);
});
