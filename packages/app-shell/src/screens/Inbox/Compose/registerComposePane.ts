import { registerShellHooks, registerShellSlot } from "../../../shells/shellSlots";
import { ComposePane } from "./ComposePane";
import { ComposeDockSlot } from "./MinimizedComposeDock";
import { useOutboxWhileInbox } from "./useOutboxWhileInbox";

/**
 * Puts the compose pane in the reading pane's place while a draft is open, the
 * minimised drafts in their dock, and the outbox they send through.
 */
export function registerComposePane(): void {
  registerShellSlot("composePane", ComposePane);
  registerShellSlot("composeDock", ComposeDockSlot);
  registerShellHooks("inbox", useOutboxWhileInbox);
}
