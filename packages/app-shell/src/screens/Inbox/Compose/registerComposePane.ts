import { registerShellHooks, registerShellSlot } from "../../../shells/shellSlots";
import { ComposePane } from "./ComposePane";
import { useOutboxWhileInbox } from "./useOutboxWhileInbox";

/** Puts the compose pane in the reading pane's place while a draft is open, with the outbox it sends through. */
export function registerComposePane(): void {
  registerShellSlot("composePane", ComposePane);
  registerShellHooks("inbox", useOutboxWhileInbox);
}
