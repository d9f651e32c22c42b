import type { Migration } from "./migration";

export default {
  version: 20,
  sql: `
    ALTER TABLE emails ADD COLUMN notability INTEGER;
    CREATE INDEX idx_emails_notability ON emails(notability) WHERE notability IS NOT NULL;
  `,
} satisfies Migration;
