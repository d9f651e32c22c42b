import { registerShellSlot } from "../../../shells/shellSlots";
import { FocusAndReplyScreen } from "../FocusAndReply/FocusAndReplyScreen";
import { PinnedScreen } from "../Pinned/PinnedScreen";
import { FlaggedThreadsDockSlot } from "./FlaggedThreadsDockSlot";

/** Installs the Reply Later and Pinned dock and the two full-pane screens it opens. */
export function registerFlaggedThreadScreens(): void {
  registerShellSlot("flaggedDock", FlaggedThreadsDockSlot);
  registerShellSlot("focusAndReply", FocusAndReplyScreen);
  registerShellSlot("pinned", PinnedScreen);
}
