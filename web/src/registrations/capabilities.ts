import { registerPlatformCapabilityReport } from "@corvanta/core/platform/capabilities";

import { browserCapabilityReport } from "../platform/browserCapabilities";

export const registerBrowserCapabilityReport = (): void =>
  registerPlatformCapabilityReport(browserCapabilityReport);
