import type { Migration } from "./migration";

export default {
  version: 13,
  sql: `
    ALTER TABLE contact_sync_state_dav ADD COLUMN enabled INTEGER NOT NULL DEFAULT 1;
    ALTER TABLE calendars ADD COLUMN enabled INTEGER NOT NULL DEFAULT 1;
  `,
} satisfies Migration;
