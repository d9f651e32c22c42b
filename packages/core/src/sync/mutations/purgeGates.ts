import { providerCanPurge } from "../../mail/providers";

interface AccountProvider {
  id: string;
  provider: string;
}

/** Whether the interface may offer "delete forever" for the account; an unknown account may. */
export function accountCanPurge(accounts: readonly AccountProvider[], accountId: string): boolean {
  const account = accounts.find((each) => each.id === accountId);
  return account ? providerCanPurge(account.provider) : true;
}

export function anyTargetCanPurge(
  accounts: readonly AccountProvider[],
  accountIds: readonly string[],
): boolean {
  return accountIds.some((id) => accountCanPurge(accounts, id));
}
