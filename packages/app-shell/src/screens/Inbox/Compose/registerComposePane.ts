import { registerShellSlot } from "../../../shells/shellSlots";
import { ComposePane } from "./ComposePane";
import { ComposeDockSlot } from "./MinimizedComposeDock";
import { registerRecipientSuggestions } from "./recipientAutocomplete";
import { storedCorrespondents } from "./storedCorrespondents";

/**
 * Puts the compose pane in the reading pane's place while a draft is open and
 * the minimised drafts in their dock; start-up starts the outbox they send through.
 * Recipients are offered from the stored mail.
 */
export function registerComposePane(): void {
  registerShellSlot("composePane", ComposePane);
  registerShellSlot("composeDock", ComposeDockSlot);
  registerRecipientSuggestions(storedCorrespondents);
}
