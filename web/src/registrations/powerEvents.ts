import { registerPowerEvents } from "@corvanta/core/platform/powerEvents";

import { browserPowerEvents } from "../platform/browserPowerEvents";

export const registerBrowserPowerEvents = (): void => registerPowerEvents(browserPowerEvents());
