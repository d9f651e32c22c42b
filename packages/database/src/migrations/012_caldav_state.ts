import type { Migration } from "./migration";

export default {
  version: 12,
  sql: `
    ALTER TABLE calendars ADD COLUMN ctag TEXT;
    ALTER TABLE calendars ADD COLUMN supports_sync_collection INTEGER;
    ALTER TABLE events ADD COLUMN source_href TEXT;
    ALTER TABLE events ADD COLUMN raw_ical_tail TEXT;
  `,
} satisfies Migration;
