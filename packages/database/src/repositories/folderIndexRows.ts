import { execPipelined } from "../drivers/pipelined";
import type { DatabaseDriver } from "../drivers/types";
import { chunked, placeholders } from "./sqlLists";

// The index is keyed (account, folder, message) with no index on the message:
// a delete by message alone scans every row of the account, once per chunk.
// Naming the folders turns it into primary-key probes.
const FOLDER_CHUNK = 400;

/** A deleter of the folder-index rows of given messages, over the folders the account's index names now. */
export async function folderIndexRowDeleter(
  tx: DatabaseDriver,
  accountId: string,
): Promise<(emailIds: readonly string[]) => Promise<void>> {
  // One index probe per folder (a skip over the key), not a walk over every row of the account.
  const folders = (
    await tx.query<{ mailbox_id: string }>(
      `WITH RECURSIVE folders(mailbox_id) AS (
         SELECT MIN(mailbox_id) FROM folder_id_index WHERE account_id = ?
         UNION ALL
         SELECT (SELECT MIN(mailbox_id) FROM folder_id_index WHERE account_id = ? AND mailbox_id > folders.mailbox_id)
         FROM folders WHERE folders.mailbox_id IS NOT NULL)
       SELECT mailbox_id FROM folders WHERE mailbox_id IS NOT NULL`,
      [accountId, accountId],
    )
  ).map((row) => row.mailbox_id);
  // Every delete is sent before the call returns, so a statement the caller
  // sends next runs after all of them.
  return (emailIds) =>
    execPipelined(
      tx,
      emailIds.length === 0
        ? []
        : chunked(folders, FOLDER_CHUNK).map((chunk) => [
            `DELETE FROM folder_id_index WHERE account_id = ? AND mailbox_id IN (${placeholders(chunk.length)})
         AND email_id IN (${placeholders(emailIds.length)})`,
            [accountId, ...chunk, ...emailIds],
          ]),
    );
}
