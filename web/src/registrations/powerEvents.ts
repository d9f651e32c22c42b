import { registerPowerEvents } from "@corvanta/core/platform/powerEvents";

import { browserPowerEvents } from "../platform/browserPowerEvents";

registerPowerEvents(browserPowerEvents());
