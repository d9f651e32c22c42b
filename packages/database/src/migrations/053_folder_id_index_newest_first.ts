import type { Migration } from "./migration";

/**
 * The folder index's order index, ascending in both time and id. Every read
 * of it asks for newest first by time and then id, descending both: walked
 * backwards this index gives that order as stored, where the one it replaces
 * (time descending, id ascending) had each read sort its rows again, and a
 * page's cursor can start the walk at the cursor instead of the folder's top.
 */
export default {
  version: 53,
  sql: `
    DROP INDEX IF EXISTS idx_folder_id_index_sort;
    CREATE INDEX IF NOT EXISTS idx_folder_id_index_order
      ON folder_id_index(account_id, mailbox_id, sort_received_at, email_id);
  `,
} satisfies Migration;
