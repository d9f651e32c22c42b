export const VIEW_PREFIX = "__view__";

/** The part of the inbox store a Refresh reads. */
export interface FocusedRefreshState {
  focusedMailboxId: string | null;
  focusedAccountIdOfMailbox: string | null;
  accounts: readonly { account: { id: string }; adapter: unknown; locked?: boolean }[];
  unifiedExcludedAccountIds: readonly string[];
}

/** Behind the Refresh button: the focused folder's account, or every account of a unified view. */
export async function runFocusedRefresh(
  state: FocusedRefreshState,
  engine: { pullChanges(accountId: string): Promise<void> },
): Promise<void> {
  const focused = state.focusedMailboxId;
  if (focused === null) return;
  if (focused.startsWith(VIEW_PREFIX)) {
    const excluded = new Set(state.unifiedExcludedAccountIds);
    await Promise.all(
      state.accounts
        .filter((entry) => entry.adapter != null && !entry.locked && !excluded.has(entry.account.id))
        .map((entry) => engine.pullChanges(entry.account.id)),
    );
    return;
  }
  if (state.focusedAccountIdOfMailbox !== null) await engine.pullChanges(state.focusedAccountIdOfMailbox);
}
