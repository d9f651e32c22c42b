import type { Migration } from "./migration";

export default {
  version: 18,
  sql: `
    CREATE TABLE sender_permissions (
      account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
      email TEXT NOT NULL,
      feature TEXT NOT NULL,
      value TEXT NOT NULL,
      decided_at INTEGER NOT NULL,
      PRIMARY KEY (account_id, email, feature)
    ) WITHOUT ROWID;
    CREATE INDEX idx_sender_permissions_by_feature ON sender_permissions(account_id, feature);
  `,
} satisfies Migration;
