import { getDatabase, hasDatabase } from "@corvanta/database/databaseSlot";

import type { InboxState } from "../inboxState";

type OwnerContext = Pick<
  InboxState,
  "focusedAccountIdOfMailbox" | "selectedThreadAccountId" | "hoveredEmailAccountId" | "account"
>;

/** The accounts the user is looking at, most specific first. */
function contextAccounts(state: OwnerContext): string[] {
  const candidates = [
    state.hoveredEmailAccountId,
    state.selectedThreadAccountId,
    state.focusedAccountIdOfMailbox,
  ];
  return [...new Set(candidates.filter((id): id is string => !!id))];
}

/**
 * The account a message id belongs to. Ids repeat across accounts (every
 * IMAP inbox has a UID 1), so without a hint the account the user is looking
 * at wins when it stores the id; the database decides only when exactly one
 * account stores it; otherwise nobody does.
 */
export async function resolveEmailOwner(
  state: OwnerContext,
  emailId: string,
  accountIdHint?: string | null,
): Promise<string | null> {
  if (accountIdHint) return accountIdHint;
  if (!hasDatabase()) return null;
  const owners = await getDatabase().emails.listOwningAccountIds(emailId);
  if (owners.length === 1) return owners[0] ?? null;
  const fromContext = contextAccounts(state).find((id) => owners.includes(id));
  if (fromContext) return fromContext;
  if (owners.length > 1) {
    console.warn(
      `[inboxStore] message ${emailId} is stored by ${owners.length} accounts; none is in view, doing nothing`,
    );
  }
  return null;
}
