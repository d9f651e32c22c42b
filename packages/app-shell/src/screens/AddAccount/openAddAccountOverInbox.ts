import { useInboxStore } from "../../stores/inboxStore";

/**
 * Opens the overlay from outside the inbox (the tray). Without an account the
 * window shows onboarding, itself the add-account screen: a flag set then would
 * open the overlay over the inbox the first account brings.
 */
export function openAddAccountOverInbox(): void {
  const store = useInboxStore.getState();
  if (store.accounts.length > 0) store.setShowAddAccount(true);
}
