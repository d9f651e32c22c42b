import type { ConsolidatedSecretStorage } from "@corvanta/core/platform/secretStorage/consolidatedSecretStorage";
import { createDesktopFallbackSecretStorage } from "@corvanta/desktop-shared/platform/secrets/desktopFallbackStorage";

// Every value is offered to the credential store first (no size threshold).
const windowsFallback = createDesktopFallbackSecretStorage({
  logTag: "windowsFallback",
  diagnosticTag: "windows-fallback",
  pathSeparator: "\\",
});

/** The page's one secret storage: the bag over the credential store and the fallback file. */
export const getConsolidatedWindowsFallbackStorage = (): ConsolidatedSecretStorage =>
  windowsFallback.getConsolidated();
