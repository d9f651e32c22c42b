import type { Migration } from "./migration";

export default {
  version: 51,
  sql: `
    ALTER TABLE mailboxes ADD COLUMN backfilled_through_at INTEGER;
  `,
} satisfies Migration;
