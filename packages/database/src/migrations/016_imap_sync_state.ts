import type { Migration } from "./migration";

export default {
  version: 16,
  sql: `
    CREATE TABLE imap_sync_state (
      account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
      mailbox_id TEXT NOT NULL,
      uid_validity INTEGER NOT NULL,
      highest_mod_seq TEXT NOT NULL DEFAULT '0',
      last_synced_at INTEGER NOT NULL,
      PRIMARY KEY (account_id, mailbox_id)
    ) WITHOUT ROWID;
  `,
} satisfies Migration;
