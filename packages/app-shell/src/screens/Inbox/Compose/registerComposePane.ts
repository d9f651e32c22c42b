import { registerShellSlot } from "../../../shells/shellSlots";
import { ComposePane } from "./ComposePane";
import { ComposeDockSlot } from "./MinimizedComposeDock";

/**
 * Puts the compose pane in the reading pane's place while a draft is open and
 * the minimised drafts in their dock; start-up starts the outbox they send through.
 */
export function registerComposePane(): void {
  registerShellSlot("composePane", ComposePane);
  registerShellSlot("composeDock", ComposeDockSlot);
}
