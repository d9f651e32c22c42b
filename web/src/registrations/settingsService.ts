import { registerSettingsService } from "@corvanta/core/platform/settingsService";

import { browserSettingsService } from "../platform/browserSettingsService";

export const registerBrowserSettingsService = (): void => registerSettingsService(browserSettingsService());
