import type { Migration } from "./migration";

export default {
  version: 31,
  sql: `
    ALTER TABLE events ADD COLUMN ical_uid TEXT;
    CREATE INDEX idx_events_account_ical_uid ON events(account_id, ical_uid) WHERE ical_uid IS NOT NULL;
  `,
} satisfies Migration;
