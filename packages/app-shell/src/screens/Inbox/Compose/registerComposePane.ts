import { registerShellSlot } from "../../../shells/shellSlots";
import { ComposePane } from "./ComposePane";

/** Puts the compose pane in the reading pane's place while a draft is open; start-up starts the outbox it sends through. */
export function registerComposePane(): void {
  registerShellSlot("composePane", ComposePane);
}
