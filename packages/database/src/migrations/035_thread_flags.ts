import type { Migration } from "./migration";

export default {
  version: 35,
  sql: `
    ALTER TABLE emails ADD COLUMN reply_later INTEGER NOT NULL DEFAULT 0;
    ALTER TABLE emails ADD COLUMN pinned INTEGER NOT NULL DEFAULT 0;
    CREATE INDEX idx_emails_reply_later ON emails(account_id, reply_later) WHERE reply_later = 1;
    CREATE INDEX idx_emails_pinned ON emails(account_id, pinned) WHERE pinned = 1;
  `,
} satisfies Migration;
