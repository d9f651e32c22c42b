import { buildSettings } from "./buildSettings";
import { buildFailurePanel, STARTUP_FAILURE_PANEL_ID } from "./failurePanel";
import { reportStartupFailure } from "./startupReport";

/** Turns a start-up failure into a readable panel instead of a blank window. Never throws. */
export function renderStartupFailure(error: unknown): void {
  try {
    console.error("[startup] Corvanta failed to start:", error);
    // Once the application is up, its own error boundary owns failures.
    if (document.getElementById("root")?.childElementCount) return;
    void reportStartupFailure(error).catch(() => undefined);
    if (document.getElementById(STARTUP_FAILURE_PANEL_ID)) return;
    const panel = buildFailurePanel(error, buildSettings().supportEmail);
    (document.body ?? document.documentElement).appendChild(panel);
  } catch {
    // The last line of defence has nothing left to fall back on.
  }
}

/**
 * The engine reports an error of a script from another origin (an injected
 * script of the web view, say) as a bare "Script error." with nothing else:
 * it is not the page's failure, and painting it would hide the real one.
 */
function isMutedForeignError(event: ErrorEvent): boolean {
  return event.error == null && !event.filename && event.message === "Script error.";
}

export function installStartupGuard(scope: Window = window): void {
  scope.addEventListener("error", (event) => {
    if (isMutedForeignError(event)) return;
    renderStartupFailure(event.error ?? event.message);
  });
  scope.addEventListener("unhandledrejection", (event) => renderStartupFailure(event.reason));
}

installStartupGuard();
