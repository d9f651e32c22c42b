import { registerNativeInputHooks } from "@corvanta/app-shell/services/nativeInput";

import { createDesktopInput } from "../input/desktopInputHooks";

export const registerNativeInput = (): void => registerNativeInputHooks(createDesktopInput(document).hooks);
