import { useInboxStore } from "../../../stores/inboxStore";
import { AccountSettingsDialog } from "./AccountSettingsDialog";

/** The dialog while the store names an account it holds. */
export function AccountSettingsLayer() {
  const accountId = useInboxStore((state) => state.accountSettings?.accountId ?? null);
  const present = useInboxStore((state) => state.accounts.some((entry) => entry.account.id === accountId));
  return accountId !== null && present ? <AccountSettingsDialog /> : null;
}
