import { registerShellSlot } from "../../../shells/shellSlots";
import { QuickFilterBar } from "../QuickFilterBar/QuickFilterBar";
import { MessageList } from "./MessageList";

/** Installs the message list into the inbox shell's middle pane, and its filter bar under the banners. */
export function registerMessageListScreen(): void {
  registerShellSlot("messageList", MessageList);
  registerShellSlot("quickFilterBar", QuickFilterBar);
}
