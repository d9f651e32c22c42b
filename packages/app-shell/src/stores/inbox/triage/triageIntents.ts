import type { MailboxRole } from "@corvanta/core/models/mailbox";
import type {
  ArchiveIntent,
  MoveEmailIntent,
  PermanentlyDeleteIntent,
  TrashIntent,
} from "@corvanta/core/sync/mutations/intents";
import { getDatabase, hasDatabase } from "@corvanta/database/databaseSlot";

import { findEntry } from "../accountRegistryModel";
import type { InboxState } from "../inboxState";
import { resolveEmailOwner } from "./emailOwner";

export type IntentState = Parameters<typeof resolveEmailOwner>[0] & Pick<InboxState, "accounts">;

export interface EmailMembership {
  accountId: string;
  mailboxIds: string[];
}

/** The owner of a message and the folders holding it; null when unknown. */
export async function resolveEmailAccountAndMembershipAsync(
  state: IntentState,
  emailId: string,
  accountIdHint?: string | null,
): Promise<EmailMembership | null> {
  const accountId = await resolveEmailOwner(state, emailId, accountIdHint);
  if (!accountId) return null;
  const mailboxIds = hasDatabase()
    ? await getDatabase().emailMailboxes.listMembership(accountId, emailId)
    : [];
  return { accountId, mailboxIds };
}

async function mailboxIdOfRole(
  accountId: string,
  role: Exclude<MailboxRole, "starred">,
): Promise<string | null> {
  if (!hasDatabase()) return null;
  return (await getDatabase().mailboxes.findByRole(accountId, role))?.id ?? null;
}

export async function buildArchiveIntentAsync(
  state: IntentState,
  emailId: string,
  hint?: string | null,
): Promise<ArchiveIntent | null> {
  const owner = await resolveEmailAccountAndMembershipAsync(state, emailId, hint);
  if (!owner) return null;
  const provider = findEntry(state.accounts, owner.accountId)?.account.provider;
  const base = { accountId: owner.accountId, emailId };
  // Gmail archives by taking the inbox label off.
  if (provider === "google") return { ...base, fromMailboxIds: ["INBOX"], toArchiveMailboxId: null };
  const archive = await mailboxIdOfRole(owner.accountId, "archive");
  if (!archive) {
    return provider === "microsoft"
      ? { ...base, fromMailboxIds: owner.mailboxIds, toArchiveMailboxId: null }
      : null;
  }
  if (provider === "fastmail" || provider === "jmap") {
    // Labels stay: only the inbox membership moves.
    const inbox = await mailboxIdOfRole(owner.accountId, "inbox");
    return {
      ...base,
      fromMailboxIds: owner.mailboxIds.filter((id) => id === inbox),
      toArchiveMailboxId: archive,
    };
  }
  return { ...base, fromMailboxIds: owner.mailboxIds, toArchiveMailboxId: archive };
}

export async function buildTrashIntentAsync(
  state: IntentState,
  emailId: string,
  hint?: string | null,
): Promise<TrashIntent | null> {
  const owner = await resolveEmailAccountAndMembershipAsync(state, emailId, hint);
  const entry = owner ? findEntry(state.accounts, owner.accountId) : undefined;
  if (!owner || !entry) return null;
  const trash = await mailboxIdOfRole(owner.accountId, "trash");
  if (!trash) return null;
  return {
    accountId: owner.accountId,
    emailId,
    fromMailboxIds: owner.mailboxIds,
    trashMailboxId: trash,
    provider: entry.account.provider,
  };
}

export async function buildMoveIntentAsync(
  state: IntentState,
  emailId: string,
  toMailboxId: string,
  hint?: string | null,
): Promise<MoveEmailIntent | null> {
  const owner = await resolveEmailAccountAndMembershipAsync(state, emailId, hint);
  if (!owner || !hasDatabase()) return null;
  const target = await getDatabase().mailboxes.get(owner.accountId, toMailboxId);
  if (!target || owner.mailboxIds.includes(toMailboxId)) return null;
  return { accountId: owner.accountId, emailId, fromMailboxIds: owner.mailboxIds, toMailboxId };
}

/** Spam and not-spam: a move to the account's folder of the role, unless the message is already there. */
export async function buildRoleMoveIntentAsync(
  state: IntentState,
  emailId: string,
  role: "spam" | "inbox",
  hint?: string | null,
): Promise<MoveEmailIntent | null> {
  const owner = await resolveEmailAccountAndMembershipAsync(state, emailId, hint);
  if (!owner) return null;
  const target = await mailboxIdOfRole(owner.accountId, role);
  if (!target || owner.mailboxIds.includes(target)) return null;
  return { accountId: owner.accountId, emailId, fromMailboxIds: owner.mailboxIds, toMailboxId: target };
}

export async function buildPermanentlyDeleteIntentAsync(
  state: IntentState,
  emailId: string,
  hint?: string | null,
): Promise<PermanentlyDeleteIntent | null> {
  const accountId = await resolveEmailOwner(state, emailId, hint);
  return accountId ? { accountId, emailId } : null;
}
