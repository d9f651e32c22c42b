import type { Migration } from "./migration";

export default {
  version: 46,
  sql: `
    CREATE TABLE IF NOT EXISTS email_delete_tombstones (
      account_id TEXT NOT NULL,
      email_id TEXT NOT NULL,
      created_at INTEGER NOT NULL,
      PRIMARY KEY (account_id, email_id)
    );
    CREATE INDEX IF NOT EXISTS email_delete_tombstones_created_idx ON email_delete_tombstones(created_at);
  `,
} satisfies Migration;
