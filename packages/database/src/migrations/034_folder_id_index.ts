import type { Migration } from "./migration";

export default {
  version: 34,
  sql: `
    CREATE TABLE IF NOT EXISTS folder_id_index (
      account_id TEXT NOT NULL,
      mailbox_id TEXT NOT NULL,
      email_id TEXT NOT NULL,
      sort_received_at INTEGER NOT NULL,
      observed_at INTEGER NOT NULL,
      PRIMARY KEY (account_id, mailbox_id, email_id)
    ) WITHOUT ROWID;
    CREATE INDEX IF NOT EXISTS idx_folder_id_index_sort
      ON folder_id_index(account_id, mailbox_id, sort_received_at DESC, email_id);

    ALTER TABLE mailboxes ADD COLUMN folder_query_state TEXT;
    ALTER TABLE mailboxes ADD COLUMN folder_total_known INTEGER;
  `,
} satisfies Migration;
