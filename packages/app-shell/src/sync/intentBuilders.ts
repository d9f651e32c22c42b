import { canonicalizeProvider } from "@corvanta/core/mail/providers";
import type { MailboxRole } from "@corvanta/core/models/mailbox";
import type {
  ArchiveIntent,
  MoveEmailIntent,
  PermanentlyDeleteIntent,
  TrashIntent,
} from "@corvanta/core/sync/mutations/intents";
import { getDatabase, hasDatabase } from "@corvanta/database/databaseSlot";

/**
 * Read-only: which folders a change takes a message out of and into. They
 * read the store and the inbox store's accounts and write nothing.
 */

export interface IntentAccounts {
  accounts: readonly { id: string; provider: string }[];
}

export interface EmailPlacement {
  accountId: string;
  mailboxIds: string[];
}

/** Providers whose archive keeps the user's labels: only the inbox membership leaves. */
const LABEL_ARCHIVE_PROVIDERS = new Set(["fastmail", "jmap"]);

/**
 * The account holding the message and its folders. Without a hint, an id
 * held by more than one account (IMAP's "INBOX\0" + UID repeats) is
 * ambiguous and resolves to null: no change acts on a guessed account.
 */
export async function resolveEmailAccountAndMembershipAsync(
  emailId: string,
  accountIdHint?: string,
): Promise<EmailPlacement | null> {
  if (accountIdHint) {
    if (!hasDatabase()) return { accountId: accountIdHint, mailboxIds: [] };
    return {
      accountId: accountIdHint,
      mailboxIds: await getDatabase().emailMailboxes.listMembership(accountIdHint, emailId),
    };
  }
  if (!hasDatabase()) return null;
  const owners = await getDatabase().emails.listOwningAccountIds(emailId);
  const [accountId] = owners;
  if (owners.length !== 1 || accountId === undefined) return null;
  return { accountId, mailboxIds: await getDatabase().emailMailboxes.listMembership(accountId, emailId) };
}

export async function findRoleMailboxIdForAccountAsync(
  accountId: string,
  role: MailboxRole,
): Promise<string | null> {
  if (!hasDatabase()) return null;
  return (await getDatabase().mailboxes.findByRole(accountId, role))?.id ?? null;
}

const providerOf = (state: IntentAccounts, accountId: string): string | null => {
  const account = state.accounts.find((each) => each.id === accountId);
  return account ? canonicalizeProvider(account.provider) : null;
};

export async function buildArchiveIntentAsync(
  state: IntentAccounts,
  emailId: string,
  accountIdHint?: string,
): Promise<ArchiveIntent | null> {
  const placed = await resolveEmailAccountAndMembershipAsync(emailId, accountIdHint);
  if (!placed) return null;
  const { accountId, mailboxIds } = placed;
  const provider = providerOf(state, accountId);
  // Gmail archives by taking the INBOX label away.
  if (provider === "google")
    return { accountId, emailId, fromMailboxIds: ["INBOX"], toArchiveMailboxId: null };
  const archiveId = await findRoleMailboxIdForAccountAsync(accountId, "archive");
  if (archiveId === null) {
    // Microsoft moves the message to its own archive folder.
    if (provider === "microsoft")
      return { accountId, emailId, fromMailboxIds: mailboxIds, toArchiveMailboxId: null };
    return null;
  }
  if (provider !== null && LABEL_ARCHIVE_PROVIDERS.has(provider)) {
    const inboxId = await findRoleMailboxIdForAccountAsync(accountId, "inbox");
    return {
      accountId,
      emailId,
      fromMailboxIds: mailboxIds.filter((id) => id === inboxId),
      toArchiveMailboxId: archiveId,
    };
  }
  return { accountId, emailId, fromMailboxIds: mailboxIds, toArchiveMailboxId: archiveId };
}

export async function buildTrashIntentAsync(
  state: IntentAccounts,
  emailId: string,
  accountIdHint?: string,
): Promise<TrashIntent | null> {
  const placed = await resolveEmailAccountAndMembershipAsync(emailId, accountIdHint);
  if (!placed) return null;
  const provider = state.accounts.find((account) => account.id === placed.accountId)?.provider;
  if (provider === undefined) return null;
  const trashMailboxId = await findRoleMailboxIdForAccountAsync(placed.accountId, "trash");
  if (trashMailboxId === null) return null;
  return {
    accountId: placed.accountId,
    emailId,
    fromMailboxIds: placed.mailboxIds,
    trashMailboxId,
    provider,
  };
}

export async function buildMoveIntentAsync(
  emailId: string,
  toMailboxId: string,
  accountIdHint?: string,
): Promise<MoveEmailIntent | null> {
  const placed = await resolveEmailAccountAndMembershipAsync(emailId, accountIdHint);
  if (!placed || !hasDatabase()) return null;
  if (!(await getDatabase().mailboxes.get(placed.accountId, toMailboxId))) return null;
  if (placed.mailboxIds.includes(toMailboxId)) return null;
  return { accountId: placed.accountId, emailId, fromMailboxIds: placed.mailboxIds, toMailboxId };
}

export async function buildPermanentlyDeleteIntentAsync(
  emailId: string,
  accountIdHint?: string,
): Promise<PermanentlyDeleteIntent | null> {
  const placed = await resolveEmailAccountAndMembershipAsync(emailId, accountIdHint);
  return placed ? { accountId: placed.accountId, emailId } : null;
}
