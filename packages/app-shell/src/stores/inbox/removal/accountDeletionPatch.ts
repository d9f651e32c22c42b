import type { DerivedAccountSelectors } from "../accountRegistryModel";
import type { ConnectedAccount } from "../accountTypes";
import type { InboxState } from "../inboxState";
import { CLEARED_SELECTION } from "../selectionModel";

export type DeriveAccountSelectors = (accounts: readonly ConnectedAccount[]) => DerivedAccountSelectors;

type PatchedFields =
  | "accounts"
  | "googleAccountsForAvatar"
  | "owaAccountsByDomain"
  | "accountOrder"
  | "syncStatusByAccount"
  | "pushDisabledAccountIds"
  | "cachedSelectedEmailContent"
  | "account"
  | "adapter"
  | "focusedMailboxId"
  | "focusedAccountIdOfMailbox"
  | "hoveredAccountId"
  | "hoveredMailboxId"
  | "hoveredMailboxAccountId"
  | keyof typeof CLEARED_SELECTION;

export type AccountDeletionStatePatch = Partial<Pick<InboxState, PatchedFields>>;

/**
 * The store without a removed account: its entry, order, status and push
 * flag go, and focus, activity, hovers and selection move off it. Stale
 * folder expansion ids stay: their rows are gone and they match nothing.
 */
export function buildAccountDeletionStatePatch(
  state: InboxState,
  accountId: string,
  deriveSelectors: DeriveAccountSelectors,
  options: { clearSelection?: boolean } = {},
): AccountDeletionStatePatch {
  const accounts = state.accounts.filter((entry) => entry.account.id !== accountId);
  const syncStatusByAccount = new Map(state.syncStatusByAccount);
  syncStatusByAccount.delete(accountId);
  const focusOnAccount = state.focusedAccountIdOfMailbox === accountId;
  const patch: AccountDeletionStatePatch = {
    accounts,
    ...deriveSelectors(accounts),
    accountOrder: state.accountOrder.filter((id) => id !== accountId),
    syncStatusByAccount,
    hoveredAccountId: null,
    hoveredMailboxId: null,
    hoveredMailboxAccountId: null,
  };
  if (state.pushDisabledAccountIds.has(accountId)) {
    patch.pushDisabledAccountIds = new Set(
      [...state.pushDisabledAccountIds].filter((id) => id !== accountId),
    );
  }
  if (state.cachedSelectedEmailContent?.accountId === accountId) patch.cachedSelectedEmailContent = null;
  if (focusOnAccount || state.account?.id === accountId) {
    const [first] = accounts;
    patch.account = first?.account ?? null;
    patch.adapter = first?.adapter ?? null;
  }
  if (focusOnAccount) {
    patch.focusedMailboxId = null;
    patch.focusedAccountIdOfMailbox = null;
  }
  if (focusOnAccount || options.clearSelection) Object.assign(patch, CLEARED_SELECTION);
  return patch;
}
