import { registerSettingsService } from "@corvanta/core/platform/settingsService";

import { browserSettingsService } from "../platform/browserSettingsService";

registerSettingsService(browserSettingsService());
