import type { MoveEmailIntent } from "@corvanta/core/sync/mutations/intents";

import {
  buildArchiveIntentAsync,
  buildMoveIntentAsync,
  buildPermanentlyDeleteIntentAsync,
  buildTrashIntentAsync,
  findRoleMailboxIdForAccountAsync,
  type IntentAccounts,
  resolveEmailAccountAndMembershipAsync,
} from "../../../sync/intentBuilders";
import type { InboxState } from "../inboxState";
import { resolveEmailOwner } from "./emailOwner";

export type IntentState = Parameters<typeof resolveEmailOwner>[0] & Pick<InboxState, "accounts">;

export type RemovalKind = "archive" | "trash" | "spam" | "notSpam" | "move";

function intentAccounts(state: IntentState): IntentAccounts {
  return {
    accounts: state.accounts.map((entry) => ({ id: entry.account.id, provider: entry.account.provider })),
  };
}

/** Spam and not-spam: a move to the account's folder of the role, unless the message is already there. */
async function buildRoleMoveIntentAsync(
  emailId: string,
  role: "spam" | "inbox",
  accountId: string,
): Promise<MoveEmailIntent | null> {
  const placed = await resolveEmailAccountAndMembershipAsync(emailId, accountId);
  if (!placed) return null;
  const target = await findRoleMailboxIdForAccountAsync(placed.accountId, role);
  if (!target || placed.mailboxIds.includes(target)) return null;
  return { accountId: placed.accountId, emailId, fromMailboxIds: placed.mailboxIds, toMailboxId: target };
}

/**
 * The intent of a removal. The owner is resolved first, with the account
 * the user is looking at deciding between accounts that share the id, and
 * handed to the builders as the authoritative account.
 */
export async function buildRemovalIntent(
  state: IntentState,
  kind: RemovalKind,
  emailId: string,
  hint: string | null | undefined,
  target?: string,
) {
  const accountId = await resolveEmailOwner(state, emailId, hint);
  if (!accountId) return null;
  switch (kind) {
    case "archive":
      return buildArchiveIntentAsync(intentAccounts(state), emailId, accountId);
    case "trash":
      return buildTrashIntentAsync(intentAccounts(state), emailId, accountId);
    case "spam":
      return buildRoleMoveIntentAsync(emailId, "spam", accountId);
    case "notSpam":
      return buildRoleMoveIntentAsync(emailId, "inbox", accountId);
    case "move":
      return target ? buildMoveIntentAsync(emailId, target, accountId) : null;
  }
}

export async function buildDeleteIntent(
  state: IntentState,
  emailId: string,
  hint: string | null | undefined,
) {
  const accountId = await resolveEmailOwner(state, emailId, hint);
  return accountId ? buildPermanentlyDeleteIntentAsync(emailId, accountId) : null;
}
