import { registerShellSlot } from "../../../shells/shellSlots";
import { MessageList } from "./MessageList";

/** Installs the message list into the inbox shell's middle pane. */
export function registerMessageListScreen(): void {
  registerShellSlot("messageList", MessageList);
}
