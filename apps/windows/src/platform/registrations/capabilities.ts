import { registerPlatformCapabilityReport } from "@corvanta/core/platform/capabilities";

import { windowsCapabilityReport } from "../windowsCapabilities";

export const registerWindowsCapabilityReport = (): void =>
  registerPlatformCapabilityReport(windowsCapabilityReport);
