import type { Migration } from "./migration";

export default {
  version: 17,
  sql: `
    ALTER TABLE imap_sync_state ADD COLUMN last_highest_uid INTEGER;
  `,
} satisfies Migration;
