import { execPipelined, type Statement } from "../drivers/pipelined";
import type { DatabaseDriver } from "../drivers/types";
import { folderIndexRowDeleter } from "./folderIndexRows";
import { chunked, distinct, placeholders, rowPlaceholders } from "./sqlLists";

/** One message's folders, replacing whatever it was filed in before. */
export interface MembershipEntry {
  emailId: string;
  mailboxIds: readonly string[];
}

/** Messages per membership delete and per index mirror; (message, folder) pairs per insert. */
export const MEMBERSHIP_CHUNK = 50;

/**
 * Index rows derived from membership joined to the stored envelope: the sort
 * key is the received time, the observed time the time of the write. Append
 * a WHERE clause on m.
 */
export const MIRROR_MEMBERSHIP = `INSERT OR IGNORE INTO folder_id_index (account_id, mailbox_id, email_id, sort_received_at, observed_at)
  SELECT m.account_id, m.mailbox_id, m.email_id, e.received_at, ?
  FROM email_mailboxes m JOIN emails e ON e.account_id = m.account_id AND e.id = m.email_id`;

/** Each (message, folder) pair once, in order of first mention. */
function distinctPairs(entries: readonly MembershipEntry[]): [string, string][] {
  const seen = new Map<string, Set<string>>();
  const pairs: [string, string][] = [];
  for (const { emailId, mailboxIds } of entries) {
    let folders = seen.get(emailId);
    if (!folders) seen.set(emailId, (folders = new Set()));
    for (const mailboxId of mailboxIds) {
      if (folders.has(mailboxId)) continue;
      folders.add(mailboxId);
      pairs.push([emailId, mailboxId]);
    }
  }
  return pairs;
}

/**
 * Replaces the membership of every entry's message and re-derives its
 * folder-index rows. The envelopes must be stored already, in the same
 * transaction: membership rows reference them.
 */
export async function replaceMemberships(
  tx: DatabaseDriver,
  accountId: string,
  entries: readonly MembershipEntry[],
  observedAt: number,
): Promise<string[]> {
  const emailIds = distinct(entries.map((entry) => entry.emailId));
  const emailChunks = chunked(emailIds, MEMBERSHIP_CHUNK);
  const pairs = distinctPairs(entries);
  const replaced = execPipelined(tx, [
    ...emailChunks.map((chunk): Statement => [
      `DELETE FROM email_mailboxes WHERE account_id = ? AND email_id IN (${placeholders(chunk.length)})`,
      [accountId, ...chunk],
    ]),
    ...chunked(pairs, MEMBERSHIP_CHUNK).map((chunk): Statement => [
      `INSERT OR IGNORE INTO email_mailboxes (account_id, email_id, mailbox_id) VALUES ${rowPlaceholders(chunk.length, 3)}`,
      chunk.flatMap(([emailId, mailboxId]) => [accountId, emailId, mailboxId]),
    ]),
  ]);
  const [, deleteIndexRows] = await Promise.all([replaced, folderIndexRowDeleter(tx, accountId)]);
  const mirrored: Promise<void>[] = [];
  for (const chunk of emailChunks) {
    mirrored.push(deleteIndexRows(chunk));
    if (pairs.length > 0) {
      mirrored.push(
        tx.exec(
          `${MIRROR_MEMBERSHIP} WHERE m.account_id = ? AND m.email_id IN (${placeholders(chunk.length)})`,
          [observedAt, accountId, ...chunk],
        ),
      );
    }
  }
  await Promise.all(mirrored);
  return emailIds;
}
