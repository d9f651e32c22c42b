import { registerNativeInputHooks } from "@corvanta/app-shell/services/nativeInput";

import { createDesktopInput } from "../input/desktopInputHooks";

registerNativeInputHooks(createDesktopInput(document).hooks);
