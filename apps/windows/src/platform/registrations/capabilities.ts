import { registerPlatformCapabilityReport } from "@corvanta/core/platform/capabilities";

import { windowsCapabilityReport } from "../windowsCapabilities";

registerPlatformCapabilityReport(windowsCapabilityReport);
