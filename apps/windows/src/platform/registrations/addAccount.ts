import { registerAddAccountOverlay } from "@corvanta/app-shell/screens/AddAccount/registerAddAccountOverlay";
import { useInboxStore } from "@corvanta/app-shell/stores/inboxStore";
import { listen } from "@corvanta/desktop-shared/platform/shell";

/** The add-account overlay over the inbox, opened by the tray's "Add Account" too. */
export function registerAddAccount(): void {
  registerAddAccountOverlay();
  listen("tray-add-account", () => useInboxStore.getState().setShowAddAccount(true));
}
