import { isUnifiedViewId, unifiedScopeIds } from "../../../lib/unifiedViews";
import { getSyncEngine, hasSyncEngine } from "../../../startup/syncEngineRegistry";
import type { InboxState } from "../../../stores/inbox/inboxState";

/** Pulls what the list shows: every account of a view's scope, or the focused mailbox's owner. Failures only end the wait. */
export async function refreshFocusedList(state: InboxState): Promise<void> {
  if (!hasSyncEngine()) return;
  const focused = state.focusedMailboxId;
  const accountIds = isUnifiedViewId(focused)
    ? unifiedScopeIds(
        state.accounts.map((entry) => entry.account.id),
        state.unifiedExcludedAccountIds,
      )
    : state.focusedAccountIdOfMailbox !== null
      ? [state.focusedAccountIdOfMailbox]
      : [];
  await Promise.allSettled(accountIds.map((id) => getSyncEngine().pullChanges(id)));
}
