import { registerPlatformCapabilityReport } from "@corvanta/core/platform/capabilities";

import { browserCapabilityReport } from "../platform/browserCapabilities";

registerPlatformCapabilityReport(browserCapabilityReport);
