import { createWheelSwipeSource } from "@corvanta/app-shell/screens/Inbox/MessageList/swipe/wheelSwipeSource";
import { registerNativeInputHooks } from "@corvanta/app-shell/services/nativeInput";

import { createDesktopInput } from "../input/desktopInputHooks";

// Horizontal wheel and trackpad scrolling over a message row becomes a swipe.
export const registerNativeInput = (): void =>
  registerNativeInputHooks(createDesktopInput(document, { createWheelSwipeSource }).hooks);
