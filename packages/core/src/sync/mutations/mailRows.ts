import { chunked, placeholders } from "../../utils/sqlLists";
import type { ColumnValue, MutationTx, RowSnapshot } from "./mutationStore";

/** The reads and small writes the mail mutations share, all inside the caller's transaction. */

/** Ids per statement: under SQLite's bound-parameter limit, and a few milliseconds of work each. */
export const ID_CHUNK = 400;

/** Rows of `sql` (ending in "IN (") for `ids` bound a slice at a time, every slice sent at once. */
export async function queryByIdSlices<T>(
  tx: MutationTx,
  sql: string,
  before: readonly string[],
  ids: readonly string[],
): Promise<T[]> {
  // Bound, never as JSON text: a message id may hold any character, NUL included.
  const slices = await Promise.all(
    chunked(ids, ID_CHUNK).map((slice) =>
      tx.query<T>(`${sql}${placeholders(slice.length)})`, [...before, ...slice]),
    ),
  );
  return slices.flat();
}

export type StoredRow = Record<string, ColumnValue>;

export const emailKey = (accountId: string, emailId: string) => ({ account_id: accountId, id: emailId });

export async function readEmailRow(
  tx: MutationTx,
  accountId: string,
  emailId: string,
): Promise<StoredRow | null> {
  const [row] = await tx.query<StoredRow>("SELECT * FROM emails WHERE account_id = ? AND id = ?", [
    accountId,
    emailId,
  ]);
  return row ?? null;
}

export async function readEmailRowOrThrow(
  tx: MutationTx,
  owner: string,
  accountId: string,
  emailId: string,
): Promise<StoredRow> {
  const row = await readEmailRow(tx, accountId, emailId);
  if (!row) throw new Error(`${owner}: email ${emailId} not found for account ${accountId}`);
  return row;
}

export async function readMemberships(tx: MutationTx, accountId: string, emailId: string): Promise<string[]> {
  const rows = await tx.query<{ mailbox_id: string }>(
    "SELECT mailbox_id FROM email_mailboxes WHERE account_id = ? AND email_id = ? ORDER BY mailbox_id",
    [accountId, emailId],
  );
  return rows.map((row) => row.mailbox_id);
}

export function emailSnapshot(accountId: string, emailId: string, before: StoredRow | null): RowSnapshot {
  return { table: "emails", primaryKey: emailKey(accountId, emailId), before };
}

export function membershipSnapshot(
  accountId: string,
  emailId: string,
  mailboxId: string,
  existed: boolean,
): RowSnapshot {
  const key = { account_id: accountId, email_id: emailId, mailbox_id: mailboxId };
  return { table: "email_mailboxes", primaryKey: key, before: existed ? { ...key } : null };
}

/** The latch: sync leaves the row's local state alone until the provider answers. */
export async function stampLatch(
  tx: MutationTx,
  accountId: string,
  emailId: string,
  journalId: string,
): Promise<void> {
  await tx.exec("UPDATE emails SET local_intent_id = ? WHERE account_id = ? AND id = ?", [
    journalId,
    accountId,
    emailId,
  ]);
}

export async function addMembership(
  tx: MutationTx,
  accountId: string,
  emailId: string,
  mailboxId: string,
  now: number,
): Promise<void> {
  await tx.exec("INSERT OR IGNORE INTO email_mailboxes (account_id, email_id, mailbox_id) VALUES (?, ?, ?)", [
    accountId,
    emailId,
    mailboxId,
  ]);
  await tx.exec(
    `INSERT OR REPLACE INTO folder_id_index (account_id, mailbox_id, email_id, sort_received_at, observed_at)
     SELECT account_id, ?, id, received_at, ? FROM emails WHERE account_id = ? AND id = ?`,
    [mailboxId, now, accountId, emailId],
  );
}

export async function removeMembership(
  tx: MutationTx,
  accountId: string,
  emailId: string,
  mailboxId: string,
): Promise<void> {
  await tx.exec("DELETE FROM email_mailboxes WHERE account_id = ? AND email_id = ? AND mailbox_id = ?", [
    accountId,
    emailId,
    mailboxId,
  ]);
  await tx.exec("DELETE FROM folder_id_index WHERE account_id = ? AND mailbox_id = ? AND email_id = ?", [
    accountId,
    mailboxId,
    emailId,
  ]);
}

/** Shortens an id for a notice: its first 8 characters and an ellipsis. */
export function shortId(id: string): string {
  return id.length > 8 ? `${id.slice(0, 8)}…` : id;
}

export const plural = (n: number) => (n === 1 ? "email" : "emails");
