import { noteRegistration } from "@corvanta/core/platform/serviceRegistry";

import { installReleaseGuard } from "../releaseGuard";

// Development builds keep the web view's menu and reload key for debugging.
export function registerReleaseGuard(): void {
  if (import.meta.env.PROD) {
    installReleaseGuard(document);
    noteRegistration("installReleaseGuard");
  }
}
