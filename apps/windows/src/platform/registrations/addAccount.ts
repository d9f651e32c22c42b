import { openAddAccountOverInbox } from "@corvanta/app-shell/screens/AddAccount/openAddAccountOverInbox";
import { registerAddAccountOverlay } from "@corvanta/app-shell/screens/AddAccount/registerAddAccountOverlay";
import { listen } from "@corvanta/desktop-shared/platform/shell";

/** The add-account overlay over the inbox, opened by the tray's "Add Account" too. */
export function registerAddAccount(): void {
  registerAddAccountOverlay();
  listen("tray-add-account", openAddAccountOverInbox);
}
